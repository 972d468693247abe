// The archive: the writer and the whole-archive reader of the tools, and the viewer's own block
// reads and member extraction, on a small archive and on damaged copies of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_image.h"
#include "archive/archive_layout.h"
#include "archive/member_expansion.h"
#include "common/codec_bytes.h"

using namespace tarnwick;

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the characters alone, with no terminating zero, so "jpeg member" gives 11 bytes and the
// length sums further down come out exactly.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Pads the whole field first, then copies at most `size` bytes over the padding. A longer text is
// cut, and one that fills the field leaves no padding behind it, so a field that must end in zero
// needs a text at least one byte shorter.
void setText(uint8_t* field, size_t size, const std::string& text, uint8_t pad) {
  std::memset(field, pad, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

// The three lengths matter: one line, two lines, and an empty text, which still takes a place in
// the index and still passes through codecStream.
const std::vector<std::string> Texts = {"First article\r\n", "Second\r\nwith two lines\r\n", ""};

// Three articles, four pictures of both kinds (one of them empty), and a 19-character save name.
ArchiveImage smallImage() {
  ArchiveImage image;
  // The value wraps modulo 256. As 7 is odd, each run of 256 bytes holds every byte value once, so
  // a font read from a few bytes too early or too late does not compare equal.
  for (int i = 0; i < 4096; ++i) image.font.push_back(uint8_t(i * 7));
  image.intro = bytesOf("not really a JPEG, but the archive does not look inside");
  for (const std::string& text : Texts) image.texts.push_back(codecStream(bytesOf(text)));
  // The kinds are mixed on purpose for the index checks: picture 1 is the compressed one with
  // content, and picture 2 has no bytes at all, so pictures 2 and 3 share a start in the data.
  image.pictures = {{JpegPicture, bytesOf("jpeg member")},
                    {CompressedBmpPicture, codecStream(bytesOf("BM and some pixels"))},
                    {CompressedBmpPicture, {}},
                    {JpegPicture, bytesOf("another")}};
  const char* saveNames[] = {"first.txt", "second.txt", "nineteen_chars.txt1"};
  for (int article = 0; article < 3; ++article) {
    ArticleRecord& record = image.articles[article];
    setText(record.title, sizeof record.title, "Article " + std::to_string(article), ' ');
    setText(record.saveName, sizeof record.saveName, saveNames[article], 0);
    // Articles 0, 1 and 2 get 0, PlacementCapacity and 2 placements, which covers none, a full
    // record and a partly filled one.
    record.placementCount = uint16_t(article == 1 ? PlacementCapacity : article);
    // The values change from one placement to the next, so a shifted or swapped entry shows up.
    // Placement 5, for example, is {40, 305, 1}.
    for (int i = 0; i < record.placementCount; ++i)
      record.placements[i] = {uint16_t(8 * i), uint16_t(300 + i), uint16_t(i % 4)};
  }
  return image;
}

// Compares the records as they would stand in the archive, not field by field. Both buffers start
// zeroed, so a byte that formatArticleRecord leaves unwritten is equal on both sides, and padding
// inside the struct cannot matter.
bool sameRecord(const ArticleRecord& a, const ArticleRecord& b) {
  Bytes left(ArticleRecordBytes), right(ArticleRecordBytes);
  formatArticleRecord(a, left.data());
  formatArticleRecord(b, right.data());
  return left == right;
}

void expectSameImage(const ArchiveImage& read, const ArchiveImage& written) {
  EXPECT_EQ(read.font, written.font);
  EXPECT_EQ(read.intro, written.intro);
  EXPECT_EQ(read.texts, written.texts);
  // ASSERT leaves this function when the counts differ, before the loop indexes both vectors with
  // the same `i`. The calling test goes on.
  ASSERT_EQ(read.pictures.size(), written.pictures.size());
  for (size_t i = 0; i < read.pictures.size(); ++i) {
    EXPECT_EQ(read.pictures[i].kind, written.pictures[i].kind) << "picture " << i;
    EXPECT_EQ(read.pictures[i].bytes, written.pictures[i].bytes) << "picture " << i;
  }
  // Records past the text count belong to no article and are never read.
  for (size_t i = 0; i < written.texts.size(); ++i)
    EXPECT_TRUE(sameRecord(read.articles[i], written.articles[i])) << "article " << i;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers that
// must tell the two apart have to look at the failure first.
Bytes fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Each test runs in a folder of its own, where the viewer looks for tkm02.dat and puts "temp".
class ArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    // The process id and the test's name keep tests that run at the same time in separate
    // processes out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("archive_test_" + std::to_string(getpid()) + "_" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // The archive, "temp" and "temp2" are opened by relative names here, so changing the current
    // directory is what sends them to this folder.
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    // Goes back first, so that the folder is no longer the current directory when it is deleted.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  static void writeArchiveFile(const Bytes& bytes) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // archive is complete before any read. Opening it also empties an earlier archive, which lets
    // a loop write one damaged copy after another.
    std::ofstream(ArchiveName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

 private:
  std::filesystem::path previous_, folder_;
};

// What start-up does with the archive, in its order, each member copied to "temp".
struct ViewerRead {
  uint8_t font[4096];
  ArticleRecord records[TextCapacity];
  PictureIndexEntry pictures[PictureIndexCapacity];
  TextIndexEntry texts[TextCapacity];
  // The arrays have room for full tables; only the entries below these counts describe members of
  // the archive.
  uint16_t pictureCount, textCount;
  Bytes intro;
  std::vector<Bytes> textMembers, pictureMembers;
};

// The member's bytes as "temp" holds them; a failure is recorded in `failure`.
Bytes extracted(const MemberExtent& member, LoadFailure& failure) {
  // Once `failure` is set, later calls read nothing and leave it alone, so the first failure is
  // the one reported.
  if (!failure.failed) failure = extractMember({}, member);
  // The bytes are taken into memory at once because the next extraction uses the same "temp".
  return failure.failed ? Bytes{} : fileBytes("temp");
}

// The first failure of the reads, if any.
LoadFailure readLikeTheViewer(ViewerRead& read) {
  ArchiveHeaderRecord header{};
  LoadFailure failure = readArchiveHeader({}, header);
  if (!failure.failed) failure = readFont({}, header, read.font);
  // This needs no check of its own, since `extracted` does nothing after a failure. The extent is
  // still computed then, from a header that started out zeroed, and goes unused.
  read.intro = extracted(introExtent(header), failure);
  if (!failure.failed) failure = readArticleTable({}, header, read.records);
  if (!failure.failed) failure = readPictureIndex({}, header, read.pictures, read.pictureCount);
  if (!failure.failed) failure = readTextIndex({}, header, read.texts, read.textCount);
  // The record check has to wait for the text index, whose count says how many of the records
  // belong to articles.
  if (!failure.failed) failure = checkArticleRecords(read.records, read.textCount);
  for (int t = 0; t < read.textCount && !failure.failed; ++t)
    read.textMembers.push_back(extracted(textMemberExtent(header, t, read.texts[t]), failure));
  for (int p = 0; p < read.pictureCount && !failure.failed; ++p)
    read.pictureMembers.push_back(extracted(pictureMemberExtent(header, p, read.pictures[p]), failure));
  return failure;
}

// Call this only after a read without failure: just then do the member vectors hold one entry for
// each index entry, which the indexing by `p` below relies on.
void expectViewerSees(const ViewerRead& read, const ArchiveImage& image) {
  EXPECT_EQ(Bytes(read.font, read.font + 4096), image.font);
  EXPECT_EQ(read.intro, image.intro);
  ASSERT_EQ(read.textCount, image.texts.size());
  for (int i = 0; i < read.textCount; ++i)
    EXPECT_TRUE(sameRecord(read.records[i], image.articles[i])) << "article " << i;
  ASSERT_EQ(read.pictureCount, image.pictures.size());
  // Comparing the whole vectors checks the number of members as well as their bytes.
  EXPECT_EQ(read.textMembers, image.texts);
  for (size_t p = 0; p < image.pictures.size(); ++p) {
    EXPECT_EQ(read.pictures[p].kind, image.pictures[p].kind);
    EXPECT_EQ(read.pictureMembers[p], image.pictures[p].bytes);
  }
}

TEST_F(ArchiveTest, WrittenArchiveReadsBackInBothReaders) {
  ArchiveImage image = smallImage();
  Bytes file = writeArchive(image);

  ArchiveImage back;
  std::string error;
  ASSERT_TRUE(readArchiveImage(file, back, error)) << error;
  expectSameImage(back, image);

  ArchiveHeaderRecord header = parseArchiveHeader(file.data());
  EXPECT_EQ(header.fontLength, 4096u);
  EXPECT_EQ(header.articleTableLength, ArticleTableBytes);
  // The index blocks have their full size whatever the counts: 2 bytes of count and 500 entries of
  // 12 bytes make 6002, though only four pictures are present. The text index is 2 + 100 * 8 =
  // 802.
  EXPECT_EQ(header.pictureIndexLength, 6002u);
  EXPECT_EQ(header.textIndexLength, 802u);
  EXPECT_EQ(header.introLength, image.intro.size());
  // The 11 and the 7 are the lengths of "jpeg member" and "another". The empty picture adds
  // nothing, and the exact sum shows that no padding lies between members.
  EXPECT_EQ(header.pictureDataLength, 11u + image.pictures[1].bytes.size() + 7u);
  EXPECT_EQ(header.textDataLength, image.texts[0].size() + image.texts[1].size() + image.texts[2].size());
  // The 19-character save name ends in byte 100 of its record.
  EXPECT_EQ(file[HeaderBytes + header.articleTableOffset + 2 * ArticleRecordBytes + 100], 0);

  // The tools' reader worked on the bytes in memory; the viewer's functions need the archive as a
  // file.
  writeArchiveFile(file);
  ViewerRead read;
  ASSERT_FALSE(readLikeTheViewer(read).failed);
  expectViewerSees(read, image);

  // A text member as the viewer takes it: extracted to "temp", expanded into "temp2".
  LoadFailure failure;
  // "temp" holds the last picture after the full read, so text 1 must be extracted again before it
  // can be expanded.
  extracted(textMemberExtent(parseArchiveHeader(file.data()), 1, read.texts[1]), failure);
  EXPECT_FALSE(expandWorkingFile("text 1").failed);
  EXPECT_EQ(fileBytes("temp2"), bytesOf(Texts[1]));
}

// A picture member may expand to hundreds of times its size: the expansion stops at its limit.
TEST_F(ArchiveTest, ExpansionStopsAtItsLimit) {
  const Bytes text(100000, 'z');
  const Bytes stream = codecStream(text);
  // The premise of the test: it stops here unless the stream is under 2000 bytes, since 50 * 2000
  // already equals the text's 100000.
  ASSERT_LT(50 * stream.size(), text.size());  // a stream far smaller than what it expands to
  std::ofstream("temp", std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
  bool tooLong = false;
  // With a limit of 99999, one byte too few, the call still reports no failure; only `tooLong`
  // tells that the output was cut short.
  EXPECT_FALSE(expandWorkingFileWithin("picture 0", text.size() - 1, tooLong).failed);
  EXPECT_TRUE(tooLong);
  EXPECT_LE(fileBytes("temp2").size(), text.size() - 1);
  // The limit is inclusive: exactly 100000 bytes fit. `tooLong` is still true from the first call,
  // so the check after this one also proves that the call resets it.
  EXPECT_FALSE(expandWorkingFileWithin("picture 0", text.size(), tooLong).failed);
  EXPECT_FALSE(tooLong);
  // Equality with the whole text shows that the second run replaced the shortened "temp2" and did
  // not append to it.
  EXPECT_EQ(fileBytes("temp2"), text);
}

// Bytes nobody reads may hold anything; entries beyond an index's count are never looked at.
TEST_F(ArchiveTest, UnreadBytesAndEntriesBeyondTheCountsChangeNothing) {
  ArchiveImage image = smallImage();
  Bytes file = writeArchive(image);
  // Parsed before anything is overwritten; the block positions below come from this copy.
  ArchiveHeaderRecord header = parseArchiveHeader(file.data());
  // These are the header words at bytes 0, 8, 16, 24, 32 and 40. The words between them stay
  // intact, among them the font offset at byte 4 and the article table offset at byte 28.
  for (int word : {0, 2, 4, 6, 8, 10}) writeU32(file.data() + 4 * word, 0xDEADBEEF);
  for (int article = 0; article < TextCapacity; ++article) {
    uint8_t* record = file.data() + HeaderBytes + header.articleTableOffset + ArticleRecordBytes * article;
    // Byte 101 lies between the save name, which ends in byte 100, and the placement count at byte
    // 102.
    record[80] = record[101] = 0xA5;
    // The records of articles 3 to 99, past the text count, are never read.
    if (article >= 3) std::memset(record, 0xFF, ArticleRecordBytes);
  }
  uint8_t* textIndex = file.data() + HeaderBytes + header.textIndexOffset;
  for (int text = 0; text < TextCapacity; ++text)
    writeU16(textIndex + CountBytes + TextIndexEntryBytes * text + 2, 0xFFFF);
  // Entries count from 0, so this is the first one past the three texts. Its offset would run past
  // the end of the file if a reader checked it.
  writeU32(textIndex + CountBytes + TextIndexEntryBytes * 3 + 4, 0xFFFFFF00);  // entry 3 of 3
  uint8_t* pictureIndex = file.data() + HeaderBytes + header.pictureIndexOffset;
  // Entry 4 is likewise the first past the four pictures, and kind 7 would be refused if it were
  // looked at.
  formatPictureIndexEntry({0xFFFFFFFF, 0xFFFFFFFF, 7}, pictureIndex + CountBytes + PictureIndexEntryBytes * 4);

  ArchiveImage back;
  std::string error;
  ASSERT_TRUE(readArchiveImage(file, back, error)) << error;
  expectSameImage(back, image);
  writeArchiveFile(file);
  ViewerRead read;
  ASSERT_FALSE(readLikeTheViewer(read).failed);
  expectViewerSees(read, image);
}

// The article table still carries the three filled records, but with a text count of 0 they belong
// to no article. The font and the intro are read as usual.
TEST_F(ArchiveTest, EmptyIndexesLoadNothing) {
  ArchiveImage image = smallImage();
  image.texts.clear();
  image.pictures.clear();
  writeArchiveFile(writeArchive(image));
  ViewerRead read;
  ASSERT_FALSE(readLikeTheViewer(read).failed);
  EXPECT_EQ(read.textCount, 0);
  EXPECT_EQ(read.pictureCount, 0);
}

// One pattern serves both readers, so their wording must agree. It is a regular expression, which
// is why literal brackets are escaped in the table below.
struct Damage {
  std::string name;
  std::function<void(Bytes&)> apply;  // on the bytes of smallImage()'s archive
  std::string message;                // what readArchiveImage says, and what the viewer prints after "tkm02.dat: "
};

// Block offsets count from the end of the 56-byte header. The header is parsed anew on each call,
// so the offset must still be intact, and the pointer holds only until `file` is resized.
uint8_t* block(Bytes& file, uint32_t ArchiveHeaderRecord::*offset) {
  return file.data() + HeaderBytes + parseArchiveHeader(file.data()).*offset;
}

std::vector<Damage> damages() {
  using H = ArchiveHeaderRecord;
  // Entry 1, for example, starts at byte 2 + 8 = 10 of the index, and its offset field at byte 14.
  auto textEntry = [](Bytes& f, int text) {
    return block(f, &H::textIndexOffset) + CountBytes + TextIndexEntryBytes * text;
  };
  // The positions expected here are sums in more than 32 bits: the intro's 4294967295 + 56 gives
  // 4294967351, where 32 bits would wrap to 55. The text offset one block length back gives 2^32 +
  // 56, which would wrap to 56, the first byte after the header.
  return {
      {"shorter than its header", [](Bytes& f) { f.resize(30); },
       "header: 56 bytes at position 0 run past the end of the file \\(30 bytes\\)"},
      {"cut inside the last member", [](Bytes& f) { f.resize(f.size() - 3); },
       "text [0-9]: [0-9]+ bytes at offset [0-9]+ of the text data block \\(position [0-9]+\\) run past the end"},
      {"font offset past the end", [](Bytes& f) { writeU32(f.data() + 4, 0x7FFFFFF0); },
       "font block: 4096 bytes at position 2147483688 run past"},
      {"article table past the end", [](Bytes& f) { writeU32(f.data() + 28, uint32_t(f.size())); },
       "article table: 28400 bytes at position"},
      {"picture count above 500", [](Bytes& f) { writeU16(block(f, &H::pictureIndexOffset), 501); },
       "picture index: count 501 is above 500"},
      {"text count above 100", [](Bytes& f) { writeU16(block(f, &H::textIndexOffset), 101); },
       "text index: count 101 is above 100"},
      {"unknown picture kind",
       [](Bytes& f) { writeU32(block(f, &H::pictureIndexOffset) + CountBytes + PictureIndexEntryBytes + 8, 2); },
       "picture index: picture 1 has kind 2"},
      {"31 placements", [](Bytes& f) { writeU16(block(f, &H::articleTableOffset) + 2 * ArticleRecordBytes + 102, 31); },
       "article table: article 2 has 31 placements"},
      {"picture member past the end",
       [](Bytes& f) { writeU32(block(f, &H::pictureIndexOffset) + CountBytes + 4, 0x10000000); },
       "picture 0: 11 bytes at offset 268435456 of the picture data block"},
      // In 32 bits these offsets would wrap round to a position in front of the block.
      {"text offset of 2^32 - 1", [=](Bytes& f) { writeU32(textEntry(f, 1) + 4, 0xFFFFFFFF); },
       "text 1: [0-9]+ bytes at offset 4294967295 of the text data block \\(position [0-9]+\\) run past the end"},
      {"text offset one block length back",
       [=](Bytes& f) { writeU32(textEntry(f, 0) + 4, uint32_t(0) - parseArchiveHeader(f.data()).textDataOffset); },
       "text 0: [0-9]+ bytes at offset [0-9]+ of the text data block \\(position 42949"},
      {"intro offset of 2^32 - 1", [](Bytes& f) { writeU32(f.data() + 52, 0xFFFFFFFF); },
       "intro: [0-9]+ bytes at offset 0 of the intro block \\(position 4294967351\\) run past the end"},
  };
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedByTheToolsReader) {
  for (const Damage& damage : damages()) {
    SCOPED_TRACE(damage.name);
    // A new archive for each case keeps the damages from adding up.
    Bytes file = writeArchive(smallImage());
    damage.apply(file);
    ArchiveImage image;
    std::string error;
    EXPECT_FALSE(readArchiveImage(file, image, error));
    EXPECT_THAT(error, testing::ContainsRegex(damage.message));
  }
}

// The viewer's reads stop with one line for standard output and status 1.
TEST_F(ArchiveTest, DamagedArchivesStopTheViewerWithOneLine) {
  for (const Damage& damage : damages()) {
    SCOPED_TRACE(damage.name);
    Bytes file = writeArchive(smallImage());
    damage.apply(file);
    writeArchiveFile(file);
    ViewerRead read;
    const LoadFailure failure = readLikeTheViewer(read);
    EXPECT_TRUE(failure.failed);
    EXPECT_EQ(failure.status, 1);
    EXPECT_FALSE(failure.onStandardError);
    EXPECT_TRUE(failure.ownLine);  // printed after "tarnwick: "
    // MatchesRegex must match the entire message. The closing part takes the rest of the line but
    // no newline, so a message of two lines fails.
    EXPECT_THAT(failure.message, testing::MatchesRegex("^tkm02\\.dat: " + damage.message + "[^\n]*$"));
  }
  // The last case is no archive at all, which the header read reports with the system's own error
  // text.
  std::filesystem::remove(ArchiveName);
  ArchiveHeaderRecord header{};
  EXPECT_THAT(readArchiveHeader({}, header).message,
              testing::StartsWith("tkm02.dat: cannot open the archive to read the header: No such file"));
}

// Most cases go one step past a limit, such as 101 texts where 100 fit. The writer works in memory
// alone, so the folder of ArchiveTest is not needed.
TEST(ArchiveWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    std::string name;
    std::function<void(ArchiveImage&)> change;
  };
  const std::vector<Case> cases = {
      {"short font", [](ArchiveImage& i) { i.font.resize(100); }},
      {"101 texts", [](ArchiveImage& i) { i.texts.resize(101); }},
      {"501 pictures",
       [](ArchiveImage& i) {
         // The added pictures get a valid kind, so that only their number is out of range.
         i.pictures.resize(501, {JpegPicture, {}});
       }},
      {"text of 65536 bytes", [](ArchiveImage& i) { i.texts[0].resize(65536); }},
      {"31 placements", [](ArchiveImage& i) { i.articles[2].placementCount = 31; }},
      {"picture kind 2", [](ArchiveImage& i) { i.pictures[0].kind = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveImage image = smallImage();
    c.change(image);
    EXPECT_THROW(writeArchive(image), std::length_error);
  }
  ArchiveImage largest = smallImage();
  // 65535 is the largest length that fits in 16 bits, the counterpart of the refused 65536. The
  // added bytes are zeros and no real stream, which the writer accepts.
  largest.texts[0].resize(65535);
  EXPECT_NO_THROW(writeArchive(largest));
}

}  // namespace
