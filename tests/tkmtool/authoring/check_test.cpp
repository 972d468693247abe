// tkmtool check: errors exactly where the viewer refuses to start, warnings for what it shows
// badly, and pack's use of the same checks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "authoring/picture_members.h"
#include "common/codec_bytes.h"
#include "common/file_bytes.h"
#include "common/jpeg_memory.h"
#include "common/png_files.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Makes the parent folders too, so a test can write to a nested path at once. The fatal assertion
// needs a void function and returns from this helper alone: the calling test is marked failed but
// goes on.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(writeFileBytes(path, bytes, error)) << error;
}

// Builds the standard issue's bytes and parses them back into members, so a test can damage one
// member and let writeArchive lay out the rest consistently around it.
ArchiveImage standardImage() {
  ArchiveImage image;
  std::string error;
  EXPECT_TRUE(readArchiveImage(buildArchive(standardIssue()), image, error)) << error;
  return image;
}

// Each line is a bare CR LF, so the count is the number of line ends: manyLines(2) is four bytes.
std::string manyLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\r\n";
  return text;
}

// Byte patches of a written archive, little-endian, at a block whose offset header word `word`
// holds.
constexpr int FontWord = 1, ArticleTableWord = 7, PictureIndexWord = 9, TextIndexWord = 11;
constexpr uint32_t CountBytes = 2;  // before each index's entries

// Writes the low byte first: the value 0x1234 in 2 bytes becomes 34 12. There is no range check,
// so `at` plus `bytes` must stay within the file.
void put(std::vector<uint8_t>& file, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[at + i] = uint8_t(value >> (8 * i));
}
// The header is an array of 4-byte words, so word 7 starts at byte 28. The top byte is widened to
// unsigned before its shift, since a byte of 0x80 or more moved up by 24 would not fit a signed
// int.
uint32_t headerWord(const std::vector<uint8_t>& file, int word) {
  return file[4 * word] | file[4 * word + 1] << 8 | file[4 * word + 2] << 16 | uint32_t(file[4 * word + 3]) << 24;
}
// Block offsets in the header count from the end of the header, hence HeaderBytes in the sum. `at`
// then counts from the start of the block. The file must still have an intact header word when
// this runs.
void patch16(std::vector<uint8_t>& file, int word, uint32_t at, uint16_t value) {
  put(file, HeaderBytes + headerWord(file, word) + at, value, 2);
}
void patch32(std::vector<uint8_t>& file, int word, uint32_t at, uint32_t value) {
  put(file, HeaderBytes + headerWord(file, word) + at, value, 4);
}

// What the viewer reads of an archive, so that two archives the viewer shows alike compare equal:
// font, intro, every member with its kind, and the record fields of each article it loads.
std::string viewerReadPart(const std::vector<uint8_t>& file) {
  // An archive that cannot be parsed yields its error text instead of contents, so it compares
  // unequal to a readable one and the reason is at hand.
  ArchiveImage image;
  std::string error;
  if (!readArchiveImage(file, image, error)) return "unreadable: " + error;
  std::string part(image.font.begin(), image.font.end());
  part.append(image.intro.begin(), image.intro.end());
  for (const auto& text : image.texts) part += "|text|" + std::string(text.begin(), text.end());
  for (const auto& picture : image.pictures)
    part += "|picture " + std::to_string(picture.kind) + "|" + std::string(picture.bytes.begin(), picture.bytes.end());
  // Runs over the texts and not over the article table, so records that have no text stay out of
  // the comparison. Changes there do not make two archives differ.
  for (size_t a = 0; a < image.texts.size(); ++a) {
    const ArticleRecord& r = image.articles[a];
    // Both fields are taken at their full width of 80 and 20 bytes, including what follows a
    // terminating zero. Placements are taken up to placementCount, so stale entries after it do
    // not count.
    part += "|record|" + std::string(reinterpret_cast<const char*>(r.title), 80) +
            std::string(reinterpret_cast<const char*>(r.saveName), 20);
    for (int k = 0; k < r.placementCount; ++k)
      part += std::to_string(r.placements[k].x) + "," + std::to_string(r.placements[k].y) + "," +
              std::to_string(r.placements[k].picture) + ";";
  }
  return part;
}

// The table gives no expected outcome: the viewer's own exit decides each case, and the tool's
// check and text commands must agree with it. A new kind of damage therefore needs a table row and
// nothing else. Archives the viewer accepts also go through unpack and pack.
TEST(CheckTest, ErrorsExactlyWhereTheViewerDoesNotStart) {
  struct Case {
    const char* name;
    std::function<void(ArchiveImage&)> image;          // a change of the members
    std::function<void(std::vector<uint8_t>&)> bytes;  // then a change of the written bytes
  };
  const uint32_t pictureEntry = CountBytes, textEntry = CountBytes;
  // The patch offsets are entry number times entry size plus the field's place. Picture entries
  // take 12 bytes with the kind at 8, so picture 3's kind lies at 2 + 36 + 8 = 46. Text entries
  // take 8 bytes with the offset at 4, so text 5's offset lies at 2 + 40 + 4 = 46. Article records
  // take 284 bytes with the placement count at 102, so article 2's count lies at 670.
  const std::vector<Case> cases = {
      {"intact", {}, {}},
      {"cut short by a byte", {}, [](auto& f) { f.pop_back(); }},
      {"font beyond the end", {}, [](auto& f) { put(f, 4 * FontWord, uint32_t(f.size()), 4); }},
      {"text count 101", {}, [](auto& f) { patch16(f, TextIndexWord, 0, 101); }},
      {"picture count 501", {}, [](auto& f) { patch16(f, PictureIndexWord, 0, 501); }},
      {"picture kind 2", {}, [&](auto& f) { patch32(f, PictureIndexWord, pictureEntry + 3 * 12 + 8, 2); }},
      {"text offset 0xFFFFFFFF", {}, [&](auto& f) { patch32(f, TextIndexWord, textEntry + 5 * 8 + 4, 0xFFFFFFFF); }},
      {"text past the end", {}, [&](auto& f) { patch32(f, TextIndexWord, textEntry + 5 * 8 + 4, uint32_t(f.size())); }},
      {"31 placements in a shown article", {}, [](auto& f) { patch16(f, ArticleTableWord, 2 * 284 + 102, 31); }},
      {"31 placements past the texts", {}, [](auto& f) { patch16(f, ArticleTableWord, 60 * 284 + 102, 31); }},
      {"damaged JPEG picture", [](ArchiveImage& a) { a.pictures[1].bytes.resize(a.pictures[1].bytes.size() / 2); }, {}},
      {"damaged intro", [](ArchiveImage& a) { std::fill(a.intro.begin() + 2, a.intro.begin() + 40, 0x55); }, {}},
      {"text stream cut short", [](ArchiveImage& a) { a.texts[5].resize(a.texts[5].size() / 2); }, {}},
      {"text of 3846 lines", [](ArchiveImage& a) { a.texts[3] = codecStream(bytesOf(manyLines(3846))); }, {}},
      {"text of 3847 lines", [](ArchiveImage& a) { a.texts[3] = codecStream(bytesOf(manyLines(3847))); }, {}},
      {"picture that expands to nothing", [](ArchiveImage& a) { a.pictures[4].bytes = codecStream({}); }, {}},
      {"picture of 0x0 pixels", [](ArchiveImage& a) { a.pictures[4].bytes = emptyPictureMember(); }, {}},
      {"placement naming picture 17850",
       [](ArchiveImage& a) {
         // The count goes with the entry: placements are read up to placementCount, so without it
         // the new one could be passed over.
         a.articles[4].placements[0] = {0, 0, 17850}, a.articles[4].placementCount = 1;
       },
       {}},
  };
  for (const Case& c : cases) {
    // A fresh image for each case, so that damage does not carry over to the next one.
    ArchiveImage image = standardImage();
    if (c.image) c.image(image);
    std::vector<uint8_t> file = writeArchive(image);
    // Byte patches come after writing, because writeArchive works out the layout from the members
    // and these cases need a layout that contradicts them.
    if (c.bytes) c.bytes(file);
    TestFolder folder;
    writeBytes(folder.file(ArchiveName), file);
    // The script quits at once, so a viewer that gets as far as running it exits by itself and the
    // timeout matters just for a hang.
    ViewerResult viewer = runViewer({folder.path, "at 1 quit\n", "", {"/ns"}, {}, 120});
    ToolResult check = runTkmtool("check " + folder.file(ArchiveName));
    // A run that was killed or crashed has status -1 and so counts as not starting, like a plain
    // refusal.
    bool starts = viewer.status == 0;
    EXPECT_EQ(check.status, starts ? 0 : 1)
        << c.name << ": viewer " << viewer.status << " " << viewer.out << viewer.err << "\ncheck: " << check.output;
    // The exit status and the printed report are tested apart, since one could be right while the
    // other is wrong. Warnings are allowed on an archive that starts.
    EXPECT_EQ(check.output.find(": error: ") == std::string::npos, starts) << c.name << ": " << check.output;
    // The text edition shares the verdict: written whole, or refused with nothing made.
    ToolResult text = runTkmtool("text " + folder.file(ArchiveName) + " " + folder.file("text"));
    EXPECT_EQ(text.status, starts ? 0 : 1) << c.name << ": " << text.output;
    EXPECT_EQ(fs::exists(folder.file("text")), starts) << c.name;
    if (!starts) continue;
    // What the viewer starts on, unpack and pack give back: every byte it reads.
    ToolResult unpack = runTkmtool("unpack " + folder.file(ArchiveName) + " " + folder.file("issue"));
    // A fatal assertion in this loop ends the whole test, so the cases after the failing one are
    // not tried.
    ASSERT_EQ(unpack.status, 0) << c.name << ": " << unpack.output;
    ToolResult pack = runTkmtool("pack " + folder.file("issue") + " " + folder.file("again.dat"));
    ASSERT_EQ(pack.status, 0) << c.name << ": " << pack.output;
    std::vector<uint8_t> again;
    std::string problem;
    ASSERT_TRUE(readFileBytes(folder.file("again.dat"), again, problem)) << problem;
    // Compared inside EXPECT_TRUE so that a mismatch prints the case name and not two archives'
    // worth of binary bytes.
    EXPECT_TRUE(viewerReadPart(again) == viewerReadPart(file)) << c.name;
  }
}

// Three members are damaged in three different ways in one archive. The closing count of 3 errors
// shows that check goes on after the first bad item and reports each of them once.
TEST(CheckTest, DamagedItemsAreNamed) {
  ArchiveImage image = standardImage();
  image.texts[5].resize(image.texts[5].size() / 2);
  image.texts[7] = codecStream(bytesOf(manyLines(4000)));
  image.pictures[4].bytes = codecStream({});
  TestFolder folder;
  writeBytes(folder.file("x.dat"), writeArchive(image));
  ToolResult check = runTkmtool("check " + folder.file("x.dat"));
  EXPECT_EQ(check.status, 1);
  for (const char* line : {"x.dat: error: article 5: its text is not a whole codec stream",
                           "x.dat: error: article 7: its text has more than the 3846 lines the viewer holds",
                           "x.dat: error: picture 4: its member expands to 0 bytes", "x.dat: 3 errors, 0 warnings\n"})
    EXPECT_NE(check.output.find(line), std::string::npos) << line << "\n" << check.output;
}

TEST(ListTest, ShowsWhatTheViewerDecodes) {
  ArchiveImage image = standardImage();
  // The 7 bytes are the visible characters without the terminating zero, so the rest of the
  // standard title stays behind them. That is why the title expected below has no closing quote.
  // The literal is split because a hex escape would otherwise swallow the letter a that follows
  // it.
  std::memcpy(image.articles[1].title,
              "\x80"
              "a va \x01",
              7);  // Ça va ☺
  // Six characters and the terminating zero make 7 bytes here, so the old save name is cut off and
  // the expected text can include the closing quote.
  std::memcpy(image.articles[1].saveName,
              "\x87"
              "A.TXT",
              7);
  image.texts[2] = codecStream(bytesOf(manyLines(7)));
  TestFolder folder;
  writeBytes(folder.file("x.dat"), writeArchive(image));
  ToolResult list = runTkmtool("list " + folder.file("x.dat"));
  ASSERT_EQ(list.status, 0) << list.output;
  for (const char* line : {"  article  1  title \"Ça va ☺", "save name \"çA.TXT\"", "  text   2  offset", "  7 lines\n",
                           "kind 1 (compressed BMP)  160x40\n", "kind 0 (JPEG)            640x480\n"})
    EXPECT_NE(list.output.find(line), std::string::npos) << line << "\n" << list.output;
}

// Save names the export refuses: pack refuses to write them, an archive that has them gets a
// warning (the viewer starts, and F2 writes nothing).
TEST(CheckTest, SaveNamesTheExportRefuses) {
  ArchiveImage image = standardImage();
  // Both copies include the terminating zero: 2 + 1 bytes here and 7 + 1 in the next line. Without
  // it, the tail of the standard name would follow and the names would no longer be the ones
  // tested.
  std::memcpy(image.articles[3].saveName, "..", 3);
  std::memcpy(image.articles[4].saveName, "a/b.txt", 8);
  TestFolder folder;
  writeBytes(folder.file("x.dat"), writeArchive(image));
  ToolResult check = runTkmtool("check " + folder.file("x.dat"));
  // These are warnings, and warnings leave the exit status at 0.
  EXPECT_EQ(check.status, 0) << check.output;
  for (const char* line :
       {": warning: article 3: the save name \"..\" ", ": warning: article 4: the save name \"a/b.txt\" "})
    EXPECT_NE(check.output.find(line), std::string::npos) << line << "\n" << check.output;
}

// The first character of `text` that a terminal takes as a control (C0 but the line feed, DEL, C1)
// or a byte that is not UTF-8; npos when there is none.
size_t firstControl(const std::string& text) {
  // Decodes one UTF-8 character a round and steps by its length. Working on characters and not on
  // bytes matters, because a value such as 0x9B is also a valid second byte: C3 9B is a letter,
  // while C2 9B is the control U+009B.
  for (size_t at = 0; at < text.size();) {
    const uint8_t lead = text[at];
    // The lead byte gives the length. Stray continuation bytes and the leads C0 and C1 give 0 and
    // are reported as not UTF-8. Leads from F0 up give 0 as well, so characters beyond U+FFFF
    // count as a hit; the glyphs of code page 437 all lie below that.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
    // Also catches a sequence cut off by the end of the text, before the loop below would read
    // past it.
    if (length == 0 || at + length > text.size()) return at;
    // Keeps the payload bits of the lead, 5 for two bytes and 4 for three; each further byte adds
    // 6. E2 86 90 goes 2, then 0x86, then 0x2190, the left arrow.
    char32_t c = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (size_t i = 1; i < length; ++i) {
      if ((uint8_t(text[at + i]) & 0xC0) != 0x80) return at;
      c = c << 6 | (text[at + i] & 0x3F);
    }
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0)) return at;
    at += length;
  }
  return std::string::npos;
}

// Titles and save names with escape sequences, a bell, a carriage return and the 8-bit CSI: check,
// list and the text edition show each byte as its code page 437 glyph, as the viewer draws it, and
// none reaches the terminal as a control.
TEST(CheckTest, NoControlByteOfTheArchiveReachesTheTerminal) {
  ArchiveImage image = standardImage();
  // The fourth and fifth strings hold bytes of the 8-bit control range, the others escape, bell,
  // carriage return and delete. The fourth literal is split, since the digits 31 would otherwise
  // be read as part of the hex escape.
  const char* const hostile[] = {"\x1b]0;title\x07", "\x1b[2J\x1b[H", "a\rb\x7f",
                                 "\x9b"
                                 "31m",
                                 "\x90q\x9c"};
  // The fields are cleared first, titles with spaces and save names with zeros, because the copies
  // below leave out the terminating zero. The padding ends the name, so each string must stay
  // shorter than the 20-byte field.
  for (int article = 0; article < 5; ++article) {
    std::memset(image.articles[article].title, ' ', sizeof image.articles[article].title);
    std::memcpy(image.articles[article].title, hostile[article], std::strlen(hostile[article]));
    std::memset(image.articles[article].saveName, 0, sizeof image.articles[article].saveName);
    std::memcpy(image.articles[article].saveName, hostile[article], std::strlen(hostile[article]));
  }
  TestFolder folder;
  writeBytes(folder.file("x.dat"), writeArchive(image));
  const std::string archive = folder.file("x.dat");
  struct Case {
    std::string command;
    std::string shows;  // a part of the output, the glyphs of an article's bytes
  };
  // The expected parts hold glyphs in place of bytes: 0x1B shows as U+2190, 0x07 as U+2022 and
  // 0x9B as U+00A2. The third command uses the shell to print the index after the edition is made,
  // so the scan for controls covers the written file as well as the tool's own messages.
  const Case cases[] = {
      {"check " + archive, "article 1: the save name \"\u2190[2J\u2190[H\" is not a plain file name"},
      {"list " + archive, "title \"\u2190]0;title\u2022\"  save name \"\u2190]0;title\u2022\""},
      {"text " + archive + " " + folder.file("text") + " && cat " + folder.file("text/index.txt"),
       "  _31m                \u00A231m\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const ToolResult result = runTkmtool(c.command);
    EXPECT_NE(result.output.find(c.shows), std::string::npos) << result.output;
    // The whole output is scanned, not just the expected part, so a control leaking from another
    // of the five articles is caught too.
    const size_t control = firstControl(result.output);
    EXPECT_EQ(control, std::string::npos) << "a control at byte " << control << ":\n" << result.output;
  }
  // The viewer's F2 line names the file it wrote (article 3's name is a plain one) the same way.
  writeBytes(folder.file("viewer/tkm02.dat"), writeArchive(image));
  // Enter opens the list, three presses of Down and another Enter reach article 3, and F2 exports
  // it. Each key is released two ticks after it goes down. The file on disk keeps the raw byte
  // 0x9B in its name, while the message shows the glyph for it.
  const ViewerResult viewer = runViewer({folder.file("viewer"),
                                         "at 10 key down Enter\nat 12 key up Enter\nat 40 key down Down\n"
                                         "at 42 key up Down\nat 60 key down Down\nat 62 key up Down\n"
                                         "at 80 key down Down\nat 82 key up Down\nat 100 key down Enter\n"
                                         "at 102 key up Enter\nat 150 key down F2\nat 152 key up F2\n",
                                         "",
                                         {"/ns"},
                                         {},
                                         60});
  EXPECT_EQ(viewer.err, "tarnwick: article exported: \u00A231m\n");
  EXPECT_TRUE(
      fs::exists(folder.file("viewer/\x9b"
                             "31m")));
}

// An issue folder of the given articles (title, save name, text) and pictures (number, image).
struct Folder {
  // The issue sits in a subfolder, which leaves room beside it for what a test packs, such as
  // out.dat.
  TestFolder folder;
  // Collected in memory by the functions below. It reaches the disk when check() runs or when a
  // test writes issue.toml itself, so entries added after that are not seen by the tool. Tests
  // that quote manifest line numbers count these two lines first.
  std::string manifest = "font = \"font.bin\"\nintro = \"intro.png\"\n";
  std::string path() const { return folder.file("issue"); }

  // Writes the two files that the manifest already names, so that a new Folder lacks nothing but
  // articles and pictures.
  Folder() {
    writeBytes(path() + "/font.bin", consoleFont());
    std::vector<uint8_t> png;
    std::string error;
    RgbImage intro{640, 480, std::vector<uint8_t>(640 * 480 * 3, 90)};
    EXPECT_TRUE(encodePng(intro, png, error)) << error;
    writeBytes(path() + "/intro.png", png);
  }
  // `fields` goes into the manifest unchanged and must end each entry with a line feed. Without a
  // number among the fields, articles take their numbers from the order of the calls.
  void article(const std::string& fields, const std::string& text) {
    // Counts on through all Folders of the test program, so a test cannot know its file's number.
    // Expected messages therefore match from the extension on, as in .txt:3.
    static int n = 0;
    std::string name = "t" + std::to_string(n++) + ".txt";
    manifest += "[[article]]\n" + fields + "text = \"" + name + "\"\n";
    writeBytes(path() + "/" + name, bytesOf(text));
  }
  // Writes a picture of one colour as a PNG file whatever `kind` says; the kind is just the
  // manifest's word for how the member is to be stored. Numbers are explicit, so a test may leave
  // gaps.
  void picture(int number, int width, int height, const char* kind, Rgb888 colour = {200, 100, 50}) {
    RgbImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) image.rgb.insert(image.rgb.end(), {colour.r, colour.g, colour.b});
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(encodePng(image, png, error)) << error;
    std::string name = "p" + std::to_string(number) + ".png";
    writeBytes(path() + "/" + name, png);
    manifest +=
        "[[picture]]\nnumber = " + std::to_string(number) + "\nfile = \"" + name + "\"\nkind = \"" + kind + "\"\n";
  }
  // Articles 0 to 31 (22 belongs to no section), each with a title, a save name and `text`.
  void fillSections(const std::string& text) {
    for (int n = 0; n < 32; ++n)
      article("title = \"A\"\nsave_name = \"A" + std::to_string(n) + ".TXT\"\n", n == 22 ? "" : text);
  }
  // Pictures 1-4, 6, 9, 27 and 28 in their roles, as the viewer wants them.
  void rolePictures() {
    // Cases in the Warnings test that spoil one role repeat this list with a single entry changed.
    // A role added or resized here has to be followed there, or those cases bring further
    // warnings.
    for (int n : {1, 2, 3, 4}) picture(n, 160, 40, "bmp");
    picture(6, 16, 16, "bmp");
    picture(9, 640, 480, "jpeg");
    picture(27, 640, 20, "bmp");
    picture(28, 640, 80, "bmp");
  }
  ToolResult check() {
    // Written anew at each call, so a test may add entries and check again.
    writeBytes(path() + "/issue.toml", bytesOf(manifest));
    return runTkmtool("check " + path());
  }
};

TEST(CheckTest, Warnings) {
  struct Case {
    const char* name;
    std::function<void(Folder&)> make;
    std::string warning;  // the line after "PATH: warning: "
  };
  // The empty first line and the opening {D} are both needed: text in the first line and text
  // before any colour have warnings of their own, tested below.
  const std::string good = "\n{D}Some text.\n";  // warnings are matched anywhere in the output
  const std::vector<Case> cases = {
      {"nothing wrong",
       [&](Folder& f) {
         f.fillSections(good);
         f.rolePictures();
       },
       ""},
      {"empty articles in a section",
       [&](Folder& f) {
         // A single article takes number 0 and leaves the rest of the sections empty, so section
         // 1, which lists 19 to 21, has nothing to show.
         f.article("save_name = \"A.TXT\"\n", good);
         f.rolePictures();
       },
       ": warning: menu section 1 lists articles 19 to 21, and 19 to 21 are empty"},
      {"an article after the sections",
       [&](Folder& f) {
         f.fillSections(good);
         // The explicit number jumps past 31, the last one that fillSections makes, to a place
         // outside the sections.
         f.article("number = 40\nsave_name = \"B.TXT\"\n", good);
         f.rolePictures();
       },
       ": warning: article 40 is in no menu section: the viewer never shows it"},
      {"no menu background", [&](Folder& f) { f.article("save_name = \"A.TXT\"\n", good); },
       "picture 9 (the menu background) is missing: the menu and the contents list will be black"},
      {"menu highlight too wide",
       [&](Folder& f) {
         f.article("save_name = \"A.TXT\"\n", good);
         // At column 192 a width of 480 ends at 672, past the 640 pixels of a row; the usual 160
         // would end at 352.
         f.picture(1, 480, 40, "bmp");
         for (int n : {2, 3, 4}) f.picture(n, 160, 40, "bmp");
         f.picture(6, 16, 16, "bmp");
         f.picture(9, 640, 480, "jpeg");
         f.picture(27, 640, 20, "bmp");
         f.picture(28, 640, 80, "bmp");
       },
       "picture 1 (the highlight of menu section 0) is 480x40: drawn at column 192, its rows run past the right edge"},
      {"odd header strip",
       [&](Folder& f) {
         f.article("save_name = \"A.TXT\"\n", good);
         for (int n : {1, 2, 3, 4}) f.picture(n, 160, 40, "bmp");
         f.picture(6, 16, 16, "bmp");
         f.picture(9, 640, 480, "jpeg");
         f.picture(27, 640, 20, "bmp");
         // Half the width the strip needs, with the usual height, so the width alone is at fault.
         f.picture(28, 320, 80, "bmp");
       },
       "picture 28 (the reader's header strip) is 320x80 (640 pixels wide needed): the reader has no header"},
      {"keyed pointer as JPEG",
       [&](Folder& f) {
         f.article("save_name = \"A.TXT\"\n", good);
         for (int n : {1, 2, 3, 4}) f.picture(n, 160, 40, "bmp");
         // Same size as in rolePictures, with just the kind changed. JPEG does not keep pixel
         // values exact, which matters for a picture with a key colour.
         f.picture(6, 16, 16, "jpeg");
         f.picture(9, 640, 480, "jpeg");
         f.picture(27, 640, 20, "bmp");
         f.picture(28, 640, 80, "bmp");
       },
       "picture 6 (the mouse pointer) is a lossy JPEG member"},
      {"wide line",
       [&](Folder& f) {
         f.article("save_name = \"A.TXT\"\n", "\n{D}" + std::string(79, 'x') + "\n{D}" + std::string(80, 'x') + "\n");
         f.rolePictures();
       },
       ".txt:3): the line is wider than the 79 columns the reader shows"},
      {"first line",
       [&](Folder& f) {
         // No empty line in front, so the title lands on the first line, which the band cuts.
         f.article("save_name = \"A.TXT\"\n", "{D}Title\n");
         f.rolePictures();
       },
       "the band's top edge cuts the first line in half"},
      {"unknown colour",
       [&](Folder& f) {
         f.article("save_name = \"A.TXT\"\n", "\n{D}a {Q}b{D}\n");
         f.rolePictures();
       },
       "unknown colour letter 'Q': the text is drawn black"},
      {"colour left open",
       [&](Folder& f) {
         // The text ends in R without going back to D. The shared good text ends in D and passes
         // with no problems, so it is not enough for a warning that some colour is still set.
         f.article("save_name = \"A.TXT\"\n", "\n{D}a lot of text here\n{R}red\n");
         f.rolePictures();
       },
       "article 0: the colour 'R' is left open at the end"},
      {"text before any colour",
       [&](Folder& f) {
         f.article("save_name = \"A.TXT\"\n", "\nplain\n");
         f.rolePictures();
       },
       "article 0: text before its first colour markup takes the colour"},
      {"placement of a missing picture",
       [&](Folder& f) {
         // The report counts placements from 1 and articles from 0, so the first placement of the
         // first article is placement 1 of article 0.
         f.article("save_name = \"A.TXT\"\nplacements = [{ x = 0, y = 0, picture = 17850 }]\n", good);
         f.rolePictures();
       },
       "article 0: placement 1 names picture 17850, which the issue does not have"},
      {"title wider than the list",
       [&](Folder& f) {
         // One letter more than the 78 columns of the list.
         f.article("title = \"" + std::string(79, 'T') + "\"\nsave_name = \"A.TXT\"\n", good);
         f.rolePictures();
       },
       "article 0: the title is wider than the 78 columns the contents list shows"},
      {"save name of 20 characters",
       [&](Folder& f) {
         // Twenty characters fill the save name field to its end and leave no byte for the zero.
         // That is still a warning; 21 characters are an error, as FolderPackTest shows.
         f.article("save_name = \"" + std::string(20, 'S') + "\"\n", good);
         f.rolePictures();
       },
       "has no terminating zero: F2 exports nothing"},
  };
  for (const Case& c : cases) {
    Folder folder;
    c.make(folder);
    ToolResult result = folder.check();
    // Each case holds flaws the viewer can live with, so the status must stay 0 even where a
    // warning is expected.
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.output;
    if (c.warning.empty())
      EXPECT_NE(result.output.find(": no problems\n"), std::string::npos) << c.name << ": " << result.output;
    else
      EXPECT_NE(result.output.find(c.warning), std::string::npos) << c.name << ": " << result.output;
  }
}

// A JPEG member the library only warns about (it ends early): check names the member with the
// library's words as a warning, text and html print that line once, and the viewer prints the
// library's words after its own name and the member.
TEST(CheckTest, AJpegMemberTheLibraryWarnsAboutIsNamedOnceEverywhere) {
  ArchiveImage image;
  std::string error;
  ASSERT_TRUE(readArchiveImage(buildArchive(standardIssue()), image, error)) << error;
  // Guards the setup: if the standard issue changed and picture 5 became another kind, cutting its
  // end would no longer test the JPEG library's warning.
  ASSERT_EQ(image.pictures[5].kind, JpegPicture);
  image.pictures[5].bytes.resize(image.pictures[5].bytes.size() - 2);  // no end marker
  TestFolder folder;
  writeBytes(folder.file(ArchiveName), writeArchive(image));
  const std::string archive = folder.file(ArchiveName);
  const std::string warning = "warning: picture 5: the JPEG library warns: Premature end of JPEG file\n";
  ToolResult check = runTkmtool("check " + archive);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find(archive + ": " + warning), std::string::npos) << check.output;
  for (const char* edition : {"text", "html"}) {
    SCOPED_TRACE(edition);
    const std::string command = std::string(TKMTOOL_BIN) + " " + edition + " " + archive + " " + folder.file(edition);
    // The order of the redirections matters: standard error goes to the pipe first, and then
    // standard output is dropped. The other way round both would be lost. The status of this
    // command is grep's and not the tool's, which is why it is not tested.
    const ToolResult run = runCommand(command + " 2>&1 >/dev/null | grep -v 'no browser build'");
    const std::string line = "tkmtool " + std::string(edition) + ": " + archive + ": " + warning;
    // html says all that check warns of, the library's warning among it, once.
    if (std::string(edition) == "html") {
      const size_t at = run.output.find(line);
      EXPECT_NE(at, std::string::npos) << run.output;
      // The search resumes behind the line just found, and the next one looks backwards from its
      // start, so a second mention on either side fails.
      EXPECT_EQ(run.output.find("the JPEG library warns", at + line.size()), std::string::npos) << run.output;
      EXPECT_EQ(run.output.rfind("the JPEG library warns", at), std::string::npos) << run.output;
    } else {
      // The text edition has nothing else to say, so its whole error output must equal this one
      // line.
      EXPECT_EQ(run.output, line);
    }
  }
  const ViewerResult viewer = runViewer({folder.path, "at 1 quit\n", "", {"/ns"}, {}, 60});
  EXPECT_EQ(viewer.status, 0);
  // An exact match, so the library's warning may appear once and with no other message around it.
  EXPECT_EQ(viewer.err, "tarnwick: tkm02.dat: picture 5: Premature end of JPEG file\n");
}

// The fenced block after `marker` in FORMAT.md.
std::string formatExample(const std::string& marker) {
  // Read from the document itself, so the example that readers copy is the one that gets tested.
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(readFileBytes(std::string(SOURCE_DIR) + "/tools/tkmtool/authoring/FORMAT.md", bytes, error)) << error;
  std::string text(bytes.begin(), bytes.end());
  size_t at = text.find("<!-- " + marker + " -->");
  EXPECT_NE(at, std::string::npos) << marker;
  // Takes the first fence after the marker and skips to the next line, which drops a language name
  // behind the backticks. The result runs up to the closing fence and keeps its last line feed.
  size_t start = text.find('\n', text.find("```", at)) + 1;
  return text.substr(start, text.find("```", start) - start);
}

TEST(CheckTest, TheMinimalIssueOfTheFormatPacksAndStarts) {
  // The example depends on a font of the system, so without that file the test is skipped and does
  // not fail.
  if (!fs::exists("/usr/share/consolefonts/default8x16.psf.gz")) GTEST_SKIP() << "console-data is not installed";
  TestFolder folder;
  writeBytes(folder.file("issue/issue.toml"), bytesOf(formatExample("minimal issue.toml")));
  writeBytes(folder.file("issue/hello.txt"), bytesOf(formatExample("minimal hello.txt")));
  std::vector<uint8_t> intro;
  std::string error;
  // The document gives the two text files; the intro picture they need is made here, 640x480 in a
  // single grey.
  ASSERT_TRUE(encodeJpeg(RgbImage{640, 480, std::vector<uint8_t>(640 * 480 * 3, 60)}, 90, intro, error)) << error;
  writeBytes(folder.file("issue/intro.jpg"), intro);
  ToolResult pack = runTkmtool("pack " + folder.file("issue") + " " + folder.file(ArchiveName));
  ASSERT_EQ(pack.status, 0) << pack.output;
  // The match stops after the picture count, so the rest of the line may change freely.
  EXPECT_NE(pack.output.find("tkmtool pack: wrote " + folder.file(ArchiveName) + ": 1 articles, 0 pictures, "),
            std::string::npos)
      << pack.output;
  EXPECT_EQ(pack.output.find(": article 0"), std::string::npos) << "the example article is clean: " << pack.output;
  ViewerResult viewer = runViewer({folder.path,
                                   "at 1 key down Enter\nat 3 key up Enter\nat 60 capture list.png\n"
                                   "at 61 quit\n",
                                   "",
                                   {"/ns"},
                                   {},
                                   120});
  EXPECT_EQ(viewer.status, 0) << viewer.out << viewer.err;
  // The capture reads as ok just when it is a 640x480 PNG, which shows that the viewer was still
  // drawing after Enter; its contents are not compared.
  EXPECT_TRUE(readCapture(folder.file("list.png")).ok);
}

TEST(FolderPackTest, ListsEveryErrorAndWritesNothing) {
  Folder folder;
  folder.article("title = \"A — B\"\n", "\n{D}one — two\n" + std::string(131, 'x') + "\n");
  folder.article("save_name = \"" + std::string(21, 'S') + "\"\n", "\n{D}fine\n");
  writeBytes(folder.path() + "/issue.toml", bytesOf(folder.manifest));
  ToolResult pack = runTkmtool("pack " + folder.path() + " " + folder.folder.file("out.dat"));
  EXPECT_EQ(pack.status, 1);
  // The three errors are the dash in the title, the dash in the text and the long name. The line
  // of 131 letters is not among them yet; it turns up in the second run, when the dashes no longer
  // stand in the way.
  for (const char* line : {": error: article 0: title: character U+2014", ".txt:2:8): character U+2014",
                           ": error: article 1: save name is 21 characters (at most 20)", ": 3 errors, 0 warnings\n",
                           "out.dat not written\n"})
    EXPECT_NE(pack.output.find(line), std::string::npos) << line << "\n" << pack.output;
  EXPECT_FALSE(fs::exists(folder.folder.file("out.dat")));

  // Transliteration turns both dash errors into warnings, so two errors remain: the line of 131
  // letters and the name of 21. One error is enough to keep the archive from being written.
  ToolResult transliterated = runTkmtool("pack --transliterate " + folder.path() + " " + folder.folder.file("out.dat"));
  EXPECT_EQ(transliterated.status, 1) << "the long line and the long name stay errors";
  EXPECT_NE(transliterated.output.find(": warning: article 0: title: U+2014 '—' written as '-'"), std::string::npos)
      << transliterated.output;
  EXPECT_NE(transliterated.output.find(": 2 errors, "), std::string::npos) << transliterated.output;
}

// What the viewer would refuse, pack refuses, naming the item, even in a member kept as stored.
TEST(FolderPackTest, RefusesWhatTheViewerRefuses) {
  Folder folder;
  std::vector<uint8_t> cut = codecStream(bytesOf("\r\n{D}some text\r\n"));
  // Half a codec stream, the same damage that check finds in an archive's text 5 above.
  cut.resize(cut.size() / 2);
  writeBytes(folder.path() + "/cut.member", cut);
  // Written by hand because article() would store its text as a plain file, and this entry must
  // name a finished member with stored = true.
  folder.manifest += "[[article]]\nsave_name = \"A.TXT\"\ntext = \"cut.member\"\nstored = true\n";
  writeBytes(folder.path() + "/issue.toml", bytesOf(folder.manifest));
  ToolResult pack = runTkmtool("pack " + folder.path() + " " + folder.folder.file("out.dat"));
  EXPECT_EQ(pack.status, 1);
  EXPECT_NE(pack.output.find(": error: article 0: its text is not a whole codec stream"), std::string::npos)
      << pack.output;
  EXPECT_FALSE(fs::exists(folder.folder.file("out.dat")));
}

TEST(FolderPackTest, ListsEveryManifestError) {
  Folder folder;
  folder.manifest +=
      "[[article]]\ntitel = \"A\"\n[[article]]\ntitle = \"B\"\n[[picture]]\nfile = \"p.png\"\nkind = \"gif\"\n";
  writeBytes(folder.path() + "/issue.toml", bytesOf(folder.manifest));
  ToolResult check = runTkmtool("check " + folder.path());
  EXPECT_EQ(check.status, 1);
  for (const char* line : {"issue.toml:4: article entry 1: unknown key 'titel'",
                           "issue.toml:7: picture 0: kind \"gif\" is neither", ": 2 errors, 0 warnings\n"})
    EXPECT_NE(check.output.find(line), std::string::npos) << line << "\n" << check.output;
}

TEST(FolderPackTest, SkippedAndFilelessPicturesLoadAsEmptyPictures) {
  Folder folder;
  folder.article("save_name = \"A.TXT\"\n", "\n{D}text\n");
  folder.manifest += "[[picture]]\nnumber = 3\n";  // 0 to 2 skipped, 3 without a file
  // Leaves number 4 out as well, so there is a gap between the entry without a file and the last
  // picture.
  folder.picture(5, 8, 8, "bmp");
  writeBytes(folder.path() + "/issue.toml", bytesOf(folder.manifest));
  ToolResult pack = runTkmtool("pack " + folder.path() + " " + folder.folder.file(ArchiveName));
  ASSERT_EQ(pack.status, 0) << pack.output;
  // Packing is half the proof; the viewer must also accept the empty members that fill the gaps.
  ViewerResult viewer = runViewer({folder.folder.path, "at 1 quit\n", "", {"/ns"}, {}, 120});
  EXPECT_EQ(viewer.status, 0) << viewer.out << viewer.err;
}

// A usage error is one line naming what was wrong and a pointer to the help: tkmtool's, and the
// command's own where there is one.
TEST(UsageTest, SaysWhatWasWrongInOneLine) {
  struct Case {
    const char* arguments;
    const char* problem;
    const char* command;  // whose help the pointer names too, or null
  };
  // The first surplus argument is the one to be named: check takes one path, so b is too many,
  // while html takes two and --music uses up m, which leaves c.
  const Case cases[] = {
      {"pack --force a b", "pack: unknown option --force", "pack"},
      {"pack a", "pack needs DIR and ARCHIVE", "pack"},
      {"check", "check needs PATH", "check"},
      {"check a b c", "check: too many arguments (from 'b' on)", "check"},
      {"unpack -x a b", "unpack: unknown option -x", "unpack"},
      {"html a", "html needs ARCHIVE and DIR", "html"},
      {"html --music m a b c", "html: too many arguments (from 'c' on)", "html"},
      {"frobnicate", "unknown command 'frobnicate'", nullptr},
      {"", "no command given", nullptr},
  };
  for (const Case& c : cases) {
    ToolResult result = runTkmtool(c.arguments);
    const std::string pointer = c.command ? "Try 'tkmtool --help' or 'tkmtool " + std::string(c.command) + " --help'."
                                          : "Try 'tkmtool --help'.";
    // Status 2 sets a wrong command line apart from the 1 that the tests above expect for a faulty
    // issue or archive.
    EXPECT_EQ(result.status, 2) << c.arguments;
    // Compared whole, so any further line, such as the full help text, would fail.
    EXPECT_EQ(result.output, "tkmtool: " + std::string(c.problem) + "\n" + pointer + "\n") << c.arguments;
  }
}

// A path that cannot be read is named once, at the start of the report's line.
TEST(CheckTest, NamesAMissingPathOnce) {
  ToolResult result = runTkmtool("check /nonexistent/tkm02.dat");
  EXPECT_EQ(result.status, 1);
  // The exact text also fixes the singular in the closing count, 1 error, where other tests expect
  // 3 errors.
  EXPECT_EQ(result.output,
            "/nonexistent/tkm02.dat: error: cannot open: No such file or directory\n"
            "/nonexistent/tkm02.dat: 1 error, 0 warnings\n");
}

}  // namespace
