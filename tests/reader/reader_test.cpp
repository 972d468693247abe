// The reader's algorithms on plain buffers: markup and colour, the counter's range, the scroll
// limits, the pictures' offset, the frame strips and the export records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/content.h"
#include "input/input.h"
#include "reader/reader.h"
#include "shell/screens.h"

using namespace tarnwick;

namespace {

constexpr Rgb565 Background = 0x1234;
constexpr int ShownArticle = 5;

std::string markup(char colour) { return std::string{8, 2, colour}; }

// A stored line: the bytes, padded with blanks to 130.
std::vector<uint8_t> storedLine(const std::string& bytes) {
  std::vector<uint8_t> line(TextLineBytes, ' ');
  std::memcpy(line.data(), bytes.data(), std::min(bytes.size(), line.size()));
  return line;
}

// Two pages filled with one colour, a font whose glyph c shows the bits of c in its row 0 and is
// solid below, and one article at ShownArticle.
class ReaderTest : public testing::Test {
 protected:
  std::vector<uint8_t> pages = std::vector<uint8_t>(2 * PageStride);
  std::vector<uint8_t> font = std::vector<uint8_t>(FontBlockBytes, 0xFF);
  std::vector<uint8_t> lines;

  void SetUp() override { reset(); }
  void TearDown() override { ContentState.Articles[ShownArticle] = Article{}; }

  void clearPages() {
    for (size_t i = 0; i < pages.size(); i += 2) std::memcpy(&pages[i], &Background, 2);
  }
  void reset() {
    clearPages();
    DisplayState.drawBase = pages.data();
    for (int c = 0; c < 256; ++c) font[16 * c] = uint8_t(c);
    GraphicsState.Font = font.data();
    ReaderBandState = {};
    ReaderState = {};
    initColourTable();
    ReaderState.FineCounter = 1;
    ReaderState.CurrentArticle = ShownArticle;
    setArticle({});
  }

  void setArticle(const std::vector<std::string>& text) {
    lines.clear();
    for (const std::string& bytes : text) {
      std::vector<uint8_t> line = storedLine(bytes);
      lines.insert(lines.end(), line.begin(), line.end());
    }
    ContentState.Articles[ShownArticle] = Article{};
    ContentState.Articles[ShownArticle].lines = lines.data();
    ContentState.Articles[ShownArticle].lineCount = uint16_t(text.size());
  }

  Rgb565 pixel(int x, int y) const {
    Rgb565 value;
    std::memcpy(&value, &pages[size_t(y) * BytesPerLine + 2 * size_t(x)], 2);
    return value;
  }
  // What text column `column` shows with its glyph's top at row y: ' ' for nothing, else the
  // code read back from the glyph's first row.
  char glyphAt(int column, int y) const {
    int x = 8 + 8 * column;
    if (pixel(x + 1, y + 1) == Background) return ' ';
    int code = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (pixel(x + 8 - bit, y) != Background) code |= 1 << bit;
    return char(code);
  }
  Rgb565 colourAt(int column, int y) const { return pixel(8 + 8 * column + 1, y + 1); }
  // The last screen row that text column 0 writes, or -1.
  int lastRowOfColumnZero() const {
    for (int y = PageHeight - 1; y >= 0; --y)
      if (pixel(16, y) != Background) return y;
    return -1;
  }
};

TEST_F(ReaderTest, ColourTableHoldsFifteenLettersAndBlackElsewhere) {
  const std::vector<std::pair<char, Rgb565>> letters = {{'B', 0x001F}, {'C', 0x07FF}, {'D', 0xC618}, {'G', 0x07E0},
                                                        {'N', 0x8EE1}, {'R', 0xF800}, {'W', 0xFFFF}, {'Y', 0xFFE0},
                                                        {'b', 0x0010}, {'c', 0x4410}, {'d', 0x8410}, {'g', 0x0400},
                                                        {'r', 0x8000}, {'w', 0xFFFF}, {'y', 0x8400}};
  std::vector<Rgb565> expected(256, 0);
  for (auto [letter, colour] : letters) expected[uint8_t(letter)] = colour;
  for (int code = 0; code < 256; ++code) EXPECT_EQ(ReaderState.ColourTable[code], expected[code]) << code;
}

// Line 0 of the article drawn on band row 1 (step 1, factor 1: the glyph top at row 95).
TEST_F(ReaderTest, MarkupSetsTheColourOfTheFollowingGlyphs) {
  struct Case {
    const char* name;
    std::string line;
    char colourBefore;
    std::string glyphs;   // what columns 0.. show (the rest up to column 77 shows nothing)
    std::string colours;  // the ColourTable index of each shown column
    char colourAfter;
  };
  std::string pairs;  // 32 columns of markup + character fill bytes 0..127
  for (int i = 0; i < 32; ++i) pairs += markup('W') + "x";
  const std::string pairsTo124 = pairs.substr(0, 124);
  const std::vector<Case> cases = {
      {"markup then text", markup('R') + "AB", 0, "AB", "RR", 'R'},
      {"colour carried into the line", "AB", 'G', "AB", "GG", 'G'},
      {"markup in mid line", "A" + markup('Y') + "B", 'G', "AB", "GY", 'Y'},
      {"second of two markups drawn as glyphs", markup('R') + markup('G') + "X", 0, "\x08\x02GX", "RRRR", 'R'},
      {"8 without 2 is a glyph", "\x08Q", 'W', "\x08Q", "WW", 'W'},
      {"unknown colour letter draws black", markup('Z') + "AB", 'W', "AB", "ZZ", 'Z'},
      {"spaces leave the background", markup('R') + "A B", 0, "A B", "R R", 'R'},
      {"8, 2 at 128 and 129 are glyphs", pairs + "\x08\x02", 0, std::string(32, 'x') + "\x08\x02", std::string(34, 'W'),
       'W'},
      {"markup ending at 129 ends the row", pairsTo124 + "abc" + markup('C'), 0, std::string(31, 'x') + "abc",
       std::string(34, 'W'), 'C'},
      {"markup right after column 80 still counts", std::string(80, 'A') + markup('G') + "B", 'R', std::string(78, 'A'),
       std::string(78, 'R'), 'G'},
      {"markups past column 80 unseen", std::string(81, 'A') + markup('G'), 'R', std::string(78, 'A'),
       std::string(78, 'R'), 'R'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    setArticle({c.line});
    ReaderBandState.ScrollSettings = {1, 1};
    ReaderState.ScrollPosition = -1;
    ReaderState.CurrentColour = uint8_t(c.colourBefore);
    drawArticleText(0);
    const int y = 95;
    for (int column = 0; column < 78; ++column) {
      char expected = column < int(c.glyphs.size()) ? c.glyphs[column] : ' ';
      ASSERT_EQ(glyphAt(column, y), expected) << "column " << column;
      if (expected != ' ') { EXPECT_EQ(colourAt(column, y), ReaderState.ColourTable[uint8_t(c.colours[column])]); }
    }
    EXPECT_EQ(ReaderState.CurrentColour, uint8_t(c.colourAfter));
  }
}

TEST_F(ReaderTest, EightiethColumnIsCutAtTheScreenEdge) {
  setArticle({std::string(130, 'A')});
  ReaderBandState.ScrollSettings = {1, 1};
  ReaderState.ScrollPosition = -1;
  ReaderState.CurrentColour = 'W';
  drawArticleText(0);
  for (int x = 633; x < 640; ++x) EXPECT_NE(pixel(x, 96), Background) << x;
  // Column 640 and the 80th text column would fall into the next rows' left margin.
  for (int y = 0; y < PageHeight; ++y)
    for (int x = 0; x <= 8; ++x) ASSERT_EQ(pixel(x, y), Background) << x << "," << y;
}

// The counter out of range is brought back before it raises the text; the text's top line is the
// position divided by the step, truncated toward zero.
TEST_F(ReaderTest, FineCounterRangeAndTextPlacement) {
  struct Case {
    uint8_t step, factor;
    int32_t position;
    uint16_t counter, counterAfter;
    TextBandRecord band;
    int lastRow;  // of the article's two lines, in text column 0
  };
  const TextBandRecord full = {80, 462, 25}, shrinked = {140, 396, 17};
  const std::vector<Case> cases = {
      {8, 2, 0, 1, 1, full, 111 - 2},       {8, 2, 0, 8, 8, full, 111 - 16},
      {8, 2, 0, 9, 1, full, 111 - 2},       {8, 2, 0, 65535, 1, full, 111 - 2},  // decremented below 0
      {8, 2, 0, 0, 8, full, 111 - 16},      {16, 1, 0, 17, 1, full, 111 - 1},
      {1, 1, 0, 2, 1, full, 111 - 1},       {8, 2, -7, 1, 1, full, 111 - 2},  // -7 / 8 is 0: line 0 still on top
      {8, 2, -8, 1, 1, full, 111 + 16 - 2},                                   // line 0 one row down
      {8, 2, 8, 1, 1, full, 111 - 16 - 2},   // line 1 on top, its glyph cut at the band's top
      {8, 2, -8 * 23, 1, 1, full, 461},      // line 0 on row 23, cut before the bottom row
      {8, 2, -8 * 24, 1, 1, full, -1},       // line 0 on row 24, wholly at the bottom row
      {8, 2, -8 * 16, 1, 1, shrinked, 395},  // line 0 on the shrinked band's last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " position " << c.position << " counter " << c.counter
                                    << " top " << c.band.top);
    reset();
    setArticle({"A", "A"});
    ReaderState.CurrentColour = 'W';
    ReaderBandState.TextBand = c.band;
    ReaderBandState.ScrollSettings = {c.step, c.factor};
    ReaderState.ScrollPosition = c.position;
    ReaderState.FineCounter = c.counter;
    drawArticleText(0);
    EXPECT_EQ(ReaderState.FineCounter, c.counterAfter);
    EXPECT_EQ(lastRowOfColumnZero(), c.lastRow);
    for (int x = 0; x < PageWidth; ++x) EXPECT_EQ(pixel(x, c.band.top), Background);
  }
}

// Scrolling back up past a markup: the lines above it take the colour the previous frame ended
// with, so the same line shows in another colour than on the first visit.
TEST_F(ReaderTest, ColourCarriesAcrossFrames) {
  setArticle({"A", markup('R') + "B", markup('G') + "C"});
  ReaderBandState.ScrollSettings = {1, 1};
  ReaderState.ScrollPosition = -1;
  ReaderState.CurrentColour = 'W';
  drawArticleText(0);
  EXPECT_EQ(colourAt(0, 95), ReaderState.ColourTable['W']);
  EXPECT_EQ(colourAt(0, 111), ReaderState.ColourTable['R']);
  EXPECT_EQ(ReaderState.CurrentColour, 'G');
  clearPages();
  drawArticleText(0);
  EXPECT_EQ(colourAt(0, 95), ReaderState.ColourTable['G']);
}

enum class Move { LineUp, LineDown, MouseAbove, MouseBelow, PageUp, PageDown };

TEST_F(ReaderTest, ScrollLimits) {
  struct Case {
    const char* name;
    uint16_t lineCount;
    TextBandRecord band;
    uint8_t step;
    int32_t position;
    uint16_t counter;
    Move move;
    int mouseY;  // for the mouse moves
    int16_t ticks;
    int32_t positionAfter;
    uint16_t counterAfter;
  };
  const TextBandRecord full = {80, 462, 25}, shrinked = {140, 396, 17};
  const int32_t m100 = 8 * (100 - 25 + 1);  // 608
  const std::vector<Case> cases = {
      {"down within", 100, full, 8, 10, 3, Move::LineDown, 0, 0, 11, 4},
      {"down at the limit", 100, full, 8, m100, 5, Move::LineDown, 0, 0, m100, 5},
      {"up within", 100, full, 8, 5, 6, Move::LineUp, 0, 0, 4, 5},
      {"up from 1", 100, full, 8, 1, 2, Move::LineUp, 0, 0, 0, 1},
      {"up at 0", 100, full, 8, 0, 1, Move::LineUp, 0, 0, 0, 1},
      {"mouse above from 0 stops at 1", 100, full, 8, 0, 1, Move::MouseAbove, 69, 0, 1, 1},
      {"mouse above from 1 stays", 100, full, 8, 1, 2, Move::MouseAbove, 69, 0, 1, 2},
      {"mouse above within", 100, full, 8, 20, 5, Move::MouseAbove, 0, 0, 19, 4},
      {"mouse at top - 10 rests", 100, full, 8, 20, 5, Move::MouseAbove, 70, 0, 20, 5},
      {"mouse above, shrinked band", 100, shrinked, 8, 20, 5, Move::MouseAbove, 129, 0, 19, 4},
      {"mouse below within", 100, full, 8, 20, 5, Move::MouseBelow, 463, 0, 21, 6},
      {"mouse on the bottom row rests", 100, full, 8, 20, 5, Move::MouseBelow, 462, 0, 20, 5},
      {"mouse below at the limit", 100, full, 8, m100, 3, Move::MouseBelow, 480, 0, m100, 3},
      {"page down", 100, full, 8, 0, 1, Move::PageDown, 0, 3, 184, 1},
      {"page down, shrinked band", 100, shrinked, 8, 0, 1, Move::PageDown, 0, 3, 120, 1},
      {"page down clamps", 100, full, 8, 600, 3, Move::PageDown, 0, 3, m100, 1},
      {"page down waits for the ticks", 100, full, 8, 0, 1, Move::PageDown, 0, 2, 0, 1},
      {"page up", 100, full, 16, 400, 3, Move::PageUp, 0, 3, 400 - 16 * 23, 3},
      {"page up clamps", 100, full, 8, 100, 3, Move::PageUp, 0, 3, 0, 1},
      // Fewer lines than the band: the limit is negative.
      {"short: down", 10, full, 8, 1, 2, Move::LineDown, 0, 0, -112, 2},
      {"short: mouse below", 10, full, 8, 1, 2, Move::MouseBelow, 470, 0, -112, 2},
      {"short: page down", 10, full, 8, 1, 2, Move::PageDown, 0, 3, -112, 1},
      {"short: up from the limit", 10, full, 8, -112, 2, Move::LineUp, 0, 0, 0, 1},
      {"short: mouse above from the limit", 10, full, 8, -112, 2, Move::MouseAbove, 0, 0, 1, 2},
      {"short: page up from the limit", 10, full, 8, -112, 2, Move::PageUp, 0, 3, 0, 1},
      {"empty article", 0, full, 16, 1, 2, Move::LineDown, 0, 0, -16 * 24, 2},
      // The longest article at the slowest speed: its limit lies beyond 16 bits.
      {"long: down past 32767", 3846, full, 16, 32767, 16, Move::LineDown, 0, 0, 32768, 17},
      {"long: page down to the limit", 3846, full, 16, 61000, 9, Move::PageDown, 0, 3, 16 * (3846 - 24), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentState.Articles[ShownArticle].lineCount = c.lineCount;
    ReaderBandState.TextBand = c.band;
    ReaderBandState.ScrollSettings = {c.step, uint8_t(16 / c.step)};
    ReaderState.ScrollPosition = c.position;
    ReaderState.FineCounter = c.counter;
    TimerState.TickCounter = c.ticks;
    MouseState.y = uint16_t(c.mouseY);
    switch (c.move) {
      case Move::LineUp:
        scrollLineUp();
        break;
      case Move::LineDown:
        scrollLineDown();
        break;
      case Move::PageUp:
        KeyState.pageUp = 1;
        scrollByPageKeys();
        break;
      case Move::PageDown:
        KeyState.pageDown = 1;
        scrollByPageKeys();
        break;
      case Move::MouseAbove:
      case Move::MouseBelow:
        scrollByMouseEdges();
        break;
    }
    KeyState.pageUp = 0;
    KeyState.pageDown = 0;
    EXPECT_EQ(ReaderState.ScrollPosition, c.positionAfter);
    EXPECT_EQ(ReaderState.FineCounter, c.counterAfter);
    if (c.ticks >= 3) { EXPECT_EQ(TimerState.TickCounter, 0); }
  }
}

// One page down (23 lines of the full band) moves every picture up by 368 pixels at each speed;
// placements naming no loaded picture draw nothing.
TEST_F(ReaderTest, PicturesFollowThePositionAlone) {
  std::vector<Rgb565> pixels(4 * 3, 0xF00D);
  GraphicsState.PictureTable[300] = {4, 3, pixels.data()};
  for (uint8_t step : {16, 8, 4, 2, 1}) {
    SCOPED_TRACE(int(step));
    reset();
    ContentState.Articles[ShownArticle].placementCount = 3;
    ContentState.Articles[ShownArticle].placements[0] = {100, 400, 301};
    ContentState.Articles[ShownArticle].placements[1] = {200, 400, 600};
    ContentState.Articles[ShownArticle].placements[2] = {300, 400, 300};
    ReaderBandState.ScrollSettings = {step, uint8_t(16 / step)};
    ReaderState.ScrollPosition = step * 23;
    drawEmbeddedPictures(0);
    // Picture rows 1 and 2 land on band top + 400 - 368 + 0 and + 1.
    EXPECT_EQ(pixel(300, 80 + 32 - 1), Background);
    EXPECT_EQ(pixel(300, 80 + 32), 0xF00D);
    EXPECT_EQ(pixel(303, 80 + 33), 0xF00D);
    EXPECT_EQ(pixel(300, 80 + 34), Background);
    EXPECT_EQ(pixel(100, 80 + 32), Background);
    EXPECT_EQ(pixel(200, 80 + 32), Background);
  }
  GraphicsState.PictureTable[300] = {};
}

// The strips go in at the band's edges, their key colour leaving the clean background visible.
TEST_F(ReaderTest, ComposedBackgroundFramesTheBand) {
  std::vector<Rgb565> clean(ScreenBufferBytes / 2, 0x0101), framed(ScreenBufferBytes / 2, 0);
  std::vector<Rgb565> header(640 * 80, 0xAAAA), footer(640 * 20, 0xBBBB);
  header[5] = ColourKey;
  GraphicsState.PictureTable[HeaderStripPicture] = {640, 80, header.data()};
  GraphicsState.PictureTable[FooterStripPicture] = {640, 20, footer.data()};
  ReaderBandState.CleanReaderBackground = clean.data();
  ReaderBandState.ReaderBackground = framed.data();
  for (TextBandRecord band : {TextBandRecord{80, 462, 25}, TextBandRecord{140, 396, 17}}) {
    SCOPED_TRACE(band.top);
    ReaderBandState.TextBand = band;
    composeReaderBackground();
    auto at = [&](int x, int y) { return framed[size_t(y) * 640 + x]; };
    if (band.top > 80) { EXPECT_EQ(at(0, band.top - 81), 0x0101); }
    EXPECT_EQ(at(0, band.top - 80), 0xAAAA);
    EXPECT_EQ(at(5, band.top - 80), 0x0101);  // keyed
    EXPECT_EQ(at(0, band.top - 1), 0xAAAA);
    EXPECT_EQ(at(0, band.top), 0x0101);
    EXPECT_EQ(at(0, band.bottom - 1), 0x0101);
    EXPECT_EQ(at(0, band.bottom), 0xBBBB);
    EXPECT_EQ(at(0, band.bottom + 19), 0xBBBB);
    EXPECT_EQ(at(639, band.bottom), 0x0101);  // a blit leaves each row's last column out
    if (band.bottom + 20 < PageHeight) { EXPECT_EQ(at(0, band.bottom + 20), 0x0101); }
  }
  // A strip the issue lacks leaves the clean background.
  GraphicsState.PictureTable[HeaderStripPicture] = {};
  ReaderBandState.TextBand = {80, 462, 25};
  composeReaderBackground();
  EXPECT_EQ(framed[0], 0x0101);
  GraphicsState.PictureTable[FooterStripPicture] = {};
  ReaderBandState.CleanReaderBackground = ReaderBandState.ReaderBackground = nullptr;
}

// Each export runs in a fresh folder of its own, as the current directory.
class ExportTest : public ReaderTest {
 protected:
  std::vector<uint8_t> exportBuffer = std::vector<uint8_t>(ScreenBufferBytes, 0xEE);
  std::filesystem::path previous, folder;

  void SetUp() override {
    ReaderTest::SetUp();
    ReaderState.ExportBuffer = exportBuffer.data();
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "reader-export-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder);
    ReaderState.ExportBuffer = nullptr;
    ReaderTest::TearDown();
  }
  void setSaveName(const std::string& name) {
    std::memset(ContentState.Articles[ShownArticle].saveName, 0, sizeof ContentState.Articles[ShownArticle].saveName);
    std::memcpy(ContentState.Articles[ShownArticle].saveName, name.data(), std::min<size_t>(name.size(), 20));
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

std::string record(const std::string& text) {
  std::string bytes = text;
  bytes.resize(128, '\0');
  return bytes + "\r\n";
}

TEST_F(ExportTest, RecordsWithoutMarkup) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string file;
  };
  const std::string spaces(130, ' ');
  const std::vector<Case> cases = {
      {"no lines: an empty file", {}, ""},
      {"one line, the last one included", {"Hello"}, record("Hello" + std::string(123, ' '))},
      {"two lines", {"A", "B"}, record("A" + std::string(127, ' ')) + record("B" + std::string(127, ' '))},
      {"all spaces", {spaces}, record(std::string(128, ' '))},
      {"markup removed, NUL fill", {markup('R') + "AB"}, record("AB" + std::string(125, ' '))},
      {"any 8 takes two bytes with it", {"\x08QRAB"}, record("AB" + std::string(125, ' '))},
      {"two markups", {markup('R') + markup('G') + "X"}, record("X" + std::string(123, ' '))},
      {"8 at 127 ends the walk", {std::string(127, 'a') + "\x08"}, record(std::string(127, 'a'))},
      {"8 at 128", {std::string(128, 'a') + "\x08\x02"}, record(std::string(128, 'a'))},
      {"8 at 129", {std::string(129, 'a') + "\x08"}, record(std::string(128, 'a'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setArticle(c.lines);
    setSaveName("ART.TXT");
    exportArticle();
    EXPECT_EQ(contents("ART.TXT"), c.file);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"ART.TXT"});
  }
}

TEST_F(ExportTest, RewritingReplacesTheWholeFile) {
  std::ofstream("ART.TXT") << std::string(5000, 'z');
  setArticle({"A"});
  setSaveName("ART.TXT");
  exportArticle();
  exportArticle();
  EXPECT_EQ(contents("ART.TXT"), record("A" + std::string(127, ' ')));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"ART.TXT"});
}

TEST_F(ExportTest, UnsafeSaveNamesWriteNothing) {
  std::filesystem::create_directory("sub");
  const std::vector<std::string> names = {
      "",
      ".",
      "..",
      "sub/x.txt",
      "../x.txt",
      "/tmp/x.txt",
      "sub\\x",
      "C:X.TXT",
      "a\x01"
      "b",
      "tab\tname",
      "del\x7f",
      std::string(20, 'n'),  // no terminator within the 20 bytes
  };
  setArticle({"A"});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    setSaveName(name);
    exportArticle();
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
  }
}

// A directory standing where the file should go: the file cannot replace it.
TEST_F(ExportTest, DirectoryInTheWayLeavesNoFile) {
  setArticle({"A"});
  setSaveName("ART.TXT");
  std::filesystem::create_directory("ART.TXT");
  exportArticle();
  EXPECT_TRUE(std::filesystem::is_directory("ART.TXT"));
  EXPECT_TRUE(std::filesystem::is_empty("ART.TXT"));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"ART.TXT"});
}

// Run as root, the export runs in a child process as an ordinary user, whom the mode stops.
TEST_F(ExportTest, ReadOnlyFolderLeavesNoFile) {
  setArticle({"A"});
  setSaveName("ART.TXT");
  using std::filesystem::perms;
  std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
  if (geteuid() == 0) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      exportArticle();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  } else {
    exportArticle();
  }
  EXPECT_TRUE(folderEntries().empty());
}

}  // namespace
