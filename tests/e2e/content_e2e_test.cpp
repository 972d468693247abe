// Loading an issue packed by tkmtool, seen through the headless viewer: the progress lines over
// the intro, the reader's darkened background, and no working files left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/file_bytes.h"
#include "common/png_files.h"
#include "display/display.h"
#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

constexpr Rgb888 BackgroundColour{0xA4, 0x62, 0xDC};  // picture 9
constexpr int ProgressRow = 408;

RgbImage flat(int width, int height, Rgb888 colour) {
  RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgb.insert(image.rgb.end(), {colour.r, colour.g, colour.b});
  return image;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(writeFileBytes(path, bytes, error)) << error;
}

void writePng(const std::string& path, const RgbImage& image) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(encodePng(image, file, error)) << error;
  writeFile(path, file);
}

// An issue folder of `texts` one-line articles and `pictures` pictures: 9 is the 640x480
// background, 27 and 28 the strips, the rest small; packed into `folder`/tkm02.dat by tkmtool.
void packIssue(const TestFolder& folder, int texts, int pictures) {
  std::string dir = folder.file("issue");
  std::string manifest = "font = \"font.bin\"\nintro = \"intro.png\"\nquality = 100\n";
  writeFile(dir + "/font.bin", consoleFont());
  writePng(dir + "/intro.png", flat(640, 480, standardIntroColour));
  for (int i = 0; i < texts; ++i) {
    std::string name = "articles/" + std::to_string(i) + ".txt";
    manifest += "[[article]]\ntitle = \"Article " + std::to_string(i) + "\"\ntext = \"" + name + "\"\n";
    std::string text = "{W}Article " + std::to_string(i) + "\n";
    writeFile(dir + "/" + name, {text.begin(), text.end()});
  }
  for (int i = 0; i < pictures; ++i) {
    std::string name = "pictures/" + std::to_string(i) + ".png";
    RgbImage image = i == MenuBackgroundPicture ? flat(640, 480, BackgroundColour)
                     : i == HeaderStripPicture  ? flat(640, 80, {0x30, 0x30, 0x30})
                     : i == FooterStripPicture  ? flat(640, 20, {0x30, 0x30, 0x30})
                                                : flat(4, 4, {0x70, 0x70, 0x70});
    writePng(dir + "/" + name, image);
    manifest += "[[picture]]\nfile = \"" + name + "\"\nkind = \"" + (i % 2 ? "jpeg" : "bmp") + "\"\n";
  }
  writeFile(dir + "/issue.toml", {manifest.begin(), manifest.end()});
  std::string command = std::string(TKMTOOL_BIN) + " pack " + dir + " " + folder.file("tkm02.dat");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The pixels of page row 408 and the 15 below that the progress line inks: a glyph at x covers
// columns x + 1 to x + 8.
std::set<std::pair<int, int>> progressInk(const std::string& label, int marks) {
  const std::vector<uint8_t> font = consoleFont();
  std::set<std::pair<int, int>> ink;
  auto glyph = [&](int x, uint8_t code) {
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 8; ++column)
        if (font[code * 16 + row] & (0x80 >> column)) ink.insert({x + 1 + column, ProgressRow + row});
  };
  if (label.empty()) return ink;
  for (size_t i = 0; i < label.size(); ++i) glyph(10 + 8 * int(i), uint8_t(label[i]));
  glyph(360, ']');
  for (int i = 0; i < marks && 100 + 8 * i + 8 < 640; ++i) glyph(100 + 8 * i, 254);
  return ink;
}

uint16_t quarter(Rgb888 c) { return toRgb565({uint8_t(c.r / 4), uint8_t(c.g / 4), uint8_t(c.b / 4)}); }

TEST(ContentLoadingTest, ProgressLinesAndReaderBackground) {
  struct Case {
    const char* name;
    int texts, pictures;
    bool oneMegabyte;
    std::string label;  // the line the first frame shows; empty: the bare intro
    int marks;
  };
  const Case cases[] = {
      {"texts then pictures", 32, 29, false, "PICTURES [", 29},
      {"texts then pictures, /m1", 32, 29, true, "PICTURES [", 29},
      {"marks up to the right edge", 1, 70, false, "PICTURES [", 70},
      // Without pictures /m1 still shows the finished texts line: its marks end before the bracket.
      {"32 texts, no pictures, /m1", 32, 0, true, "TEXTS    [", 32},
      {"no pictures", 32, 0, false, "", 0},
      {"no texts, fewer than 10 pictures", 0, 5, false, "PICTURES [", 5},
      {"no texts, no pictures, /m1", 0, 0, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    packIssue(folder, c.texts, c.pictures);
    fs::create_directory(folder.file("tmp"));
    // Into the reader of article 0 (section 0's list, then its first title).
    std::string script =
        "at 0 capture start.png\nat 1 mouse 600 275\n"
        "at 20 key down Enter\nat 22 key up Enter\nat 40 key down Enter\nat 42 key up Enter\n"
        "at 70 capture reader.png\nat 71 quit\n";
    ViewerRun run{folder.path, script, "", {"/ns"}, {{"TMPDIR", folder.file("tmp")}}};
    if (c.oneMegabyte) run.args.push_back("/m1");
    ViewerResult result = runViewer(run);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_FALSE(result.machineCheckFailed()) << result.err;
    EXPECT_TRUE(fs::is_empty(folder.file("tmp"))) << "the working directory is left behind";

    Capture start = readCapture(folder.file("start.png"));
    ASSERT_TRUE(start.ok);
    const std::set<std::pair<int, int>> ink = progressInk(c.label, c.marks);
    int wrong = 0;
    for (int y = ProgressRow; y < ProgressRow + 16; ++y)
      for (int x = 0; x < PageWidth; ++x) {
        uint16_t expected = ink.count({x, y}) ? MenuTextColour : toRgb565(standardIntroColour);
        if (start.at(x, y) != expected && wrong++ < 5)
          ADD_FAILURE() << "progress row pixel " << x << "," << y << " is " << start.at(x, y) << ", not " << expected;
      }
    EXPECT_EQ(start.at(320, 200), toRgb565(standardIntroColour));

    // The reader's band shows ReaderBackground: picture 9 at quarter brightness once it is
    // loaded, else still the intro.
    Capture reader = readCapture(folder.file("reader.png"));
    if (!reader.ok) {
      ADD_FAILURE() << "no reader frame";
      continue;
    }
    uint16_t background =
        c.pictures > MenuBackgroundPicture ? quarter(BackgroundColour) : toRgb565(standardIntroColour);
    EXPECT_EQ(reader.at(500, 400), background);
  }
}

}  // namespace
