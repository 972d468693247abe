// loadIssue on an archive's bytes, with the working files in memory: the issue as a value, and
// damage as a failure that names the item, with the line and status start-up ends on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "archive/archive_layout.h"
#include "archive/content.h"
#include "common/codec_bytes.h"
#include "process/working_files.h"
#include "support/test_issue.h"

using namespace tarnwick;

namespace {

// Builds archives as byte vectors, loads them through loadIssue and checks either the loaded
// values or the reported failure. A Blocks owns the font and the two reader backgrounds; loadBytes
// points the issue at them, so they must outlive each use of those pointers. The damage cases
// unpack one standard archive, spoil a single item in a copy, pack it again and compare the
// LoadFailure field by field. Both tests switch the working files to memory before they load.
struct Blocks {
  std::vector<uint8_t> font = std::vector<uint8_t>(FontBytes);
  std::vector<Rgb565> reader = std::vector<Rgb565>(ScreenBufferBytes / sizeof(Rgb565));
  std::vector<Rgb565> clean = std::vector<Rgb565>(ScreenBufferBytes / sizeof(Rgb565));
};

// The issue of `bytes`, loaded into `issue` with the caller's blocks; quiet about JPEG warnings.
LoadFailure loadBytes(const std::vector<uint8_t>& bytes, LoadedIssue& issue, Blocks& blocks) {
  issue.font = blocks.font.data();
  issue.readerBackground = blocks.reader.data();
  issue.cleanReaderBackground = blocks.clean.data();
  LoadSteps steps;
  steps.libraryWarnings = nullptr;
  return loadIssue(ArchiveSource{"", bytes}, issue, steps);
}

// Each line is just CR LF, so textOf(3847) packs 7,694 bytes and passes the 3846-line limit by
// one.
std::vector<uint8_t> textOf(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "\r\n";
  return codecStream({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(IssueLoading, TheIssueAsAValue) {
  ASSERT_TRUE(keepWorkingFilesInMemory());
  const TestIssue source = standardIssue();
  const std::vector<uint8_t> bytes = buildArchive(source);
  static LoadedIssue issue;
  Blocks blocks;
  const LoadFailure failure = loadBytes(bytes, issue, blocks);
  ASSERT_FALSE(failure.failed) << failure.message;
  EXPECT_EQ(issue.textCount, source.articles.size());
  EXPECT_EQ(std::vector<uint8_t>(issue.font, issue.font + FontBytes), consoleFont());
  EXPECT_EQ(issue.articles[2].lineCount, 3);
  // The cast lets std::string read up to the terminating zero, so this also needs saveName to be
  // terminated.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(issue.articles[2].saveName)), "art2.txt");
  const Picture& background = issue.pictures[MenuBackgroundPicture];
  EXPECT_EQ(background.width, 640);
  EXPECT_EQ(background.height, 480);
  EXPECT_EQ(background.pixels[0], toRgb565(standardPictureColour(MenuBackgroundPicture)));
  // `background` refers into the issue, so its pixels have to be read before this call.
  releaseIssue(issue);
  EXPECT_EQ(issue.pictures[MenuBackgroundPicture].pixels, nullptr);
}

TEST(IssueLoading, DamageNamesTheItem) {
  ASSERT_TRUE(keepWorkingFilesInMemory());
  struct Case {
    const char* name;
    std::function<void(ArchiveImage&)> damage;
    std::string item;
    std::string message;  // the line's start
    int status;
    bool onStandardError, ownLine;
  };
  // The empty stream for picture 4 is valid and decodes to no bytes, so the header check fails,
  // not the codec. The two JPEG cases give no message start.
  const std::vector<Case> cases = {
      {"a text stream cut short", [](ArchiveImage& a) { a.texts[5].resize(a.texts[5].size() / 2); }, "text 5",
       " UNEXPECTED END OF FILE", 1, false, false},
      {"a text of 3847 lines", [](ArchiveImage& a) { a.texts[3] = textOf(3847); }, "text 3",
       "tkm02.dat: more than 3846 lines in text 3", 1, false, true},
      {"a damaged JPEG picture", [](ArchiveImage& a) { a.pictures[1].bytes.resize(40); }, "picture 1", "", 255, true,
       false},
      {"a picture that expands to nothing", [](ArchiveImage& a) { a.pictures[4].bytes = codecStream({}); }, "picture 4",
       "Damaged picture file (shorter than its header): temp2", 1, false, true},
      {"an intro that is no JPEG",
       [](ArchiveImage& a) {
         // A JPEG starts with the bytes FF D8, which these two letters are not.
         a.intro = {'n', 'o'};
       },
       "intro", "", 255, true, false},
      {"31 placements", [](ArchiveImage& a) { a.articles[2].placementCount = 31; }, "article table",
       "tkm02.dat: article table: article 2 has 31 placements", 1, false, true},
  };
  ArchiveImage standard;
  std::string error;
  ASSERT_TRUE(readArchiveImage(buildArchive(standardIssue()), standard, error)) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one case's damage out of the next.
    ArchiveImage image = standard;
    c.damage(image);
    std::vector<uint8_t> bytes;
    if (image.articles[2].placementCount > PlacementCapacity) {  // beyond what the writer takes
      image.articles[2].placementCount = 0;
      bytes = writeArchive(image);
      // With the count written as 0, the packed archive is patched directly: article 2's count
      // lies 2 * 284 + 102 = 670 bytes into the article table.
      writeU16(bytes.data() + HeaderBytes + parseArchiveHeader(bytes.data()).articleTableOffset + 2 * 284 + 102, 31);
    } else {
      bytes = writeArchive(image);
    }
    // This object lasts across the cases while `blocks` does not; loadBytes replaces its three
    // block pointers on each pass.
    static LoadedIssue issue;
    Blocks blocks;
    const LoadFailure failure = loadBytes(bytes, issue, blocks);
    EXPECT_TRUE(failure.failed);
    EXPECT_EQ(failure.item, c.item);
    // rfind from position 0 matches only a prefix, and an empty expected start matches any
    // message, hence the separate check that there is one.
    EXPECT_EQ(failure.message.rfind(c.message, 0), 0u) << failure.message;
    EXPECT_FALSE(failure.message.empty());
    EXPECT_EQ(failure.status, c.status);
    EXPECT_EQ(failure.onStandardError, c.onStandardError);
    EXPECT_EQ(failure.ownLine, c.ownLine);
    // A failed load is released too, before the next case reuses the object.
    releaseIssue(issue);
  }
}

}  // namespace
