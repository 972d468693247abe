// The reader driven through the real viewer, headless: colours, scrolling, the options dialogs,
// pictures, the fire and the export, read back from frame captures and the files written.
//
// The issues use a font whose glyph c shows the bits of c in its top row and is solid below, so a
// capture tells which glyph stands where and in which colour. Each line of a scrolling article
// starts with two letters naming its number, so a capture also tells how far the text stands
// raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

constexpr uint16_t MenuText = 5678, MenuHighlight = 45678;
constexpr int ReferenceColumn = 600;  // never written by the short text lines used here

struct Band {
  int top, bottom;
};
constexpr Band FullBand{80, 462}, ShrinkedBand{140, 396};

std::vector<uint8_t> codeFont() {
  std::vector<uint8_t> font(4096, 0xFF);
  for (int c = 0; c < 256; ++c) font[16 * c] = uint8_t(c);
  return font;
}

std::string markup(char colour) { return std::string{8, 2, colour}; }

std::string lineName(int n) { return {char('A' + n / 26), char('A' + n % 26)}; }

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string namedLines(int count) {
  std::vector<std::string> lines;
  for (int n = 0; n < count; ++n) lines.push_back(lineName(n) + " text");
  return joinLines(lines);
}

// The standard issue with the code font; article `row` of section 0 is opened by its list row.
TestIssue readerIssue() {
  TestIssue issue = standardIssue();
  issue.font = codeFont();
  return issue;
}

// A script, written frame by frame. Paced keys wait for the three ticks a paced action needs.
struct Script {
  int now = 20;
  std::string text;

  void command(const std::string& what) { text += "at " + std::to_string(now) + " " + what + "\n"; }
  void wait(int frames) { now += frames; }
  void hold(const std::string& key, int frames) {
    command("key down " + key);
    wait(frames);
    command("key up " + key);
  }
  void tap(const std::string& key) {  // seen by exactly one frame
    hold(key, 1);
    wait(1);
  }
  void paced(const std::string& key) {
    wait(12);
    tap(key);
  }
  void mouse(int x, int y) { command("mouse " + std::to_string(x) + " " + std::to_string(y)); }
  void capture(const std::string& name) { command("capture " + name); }
  // The pointer out of the way of the text's left columns, then a capture.
  void look(const std::string& name) {
    mouse(320, 270);
    wait(2);
    capture(name);
  }
  void openArticle(int row) {
    mouse(0, 0);  // on the menu: in no section's rectangle
    paced("Enter");
    mouse(320, 270);  // on the list: between the two hover bands
    for (int i = 0; i < row; ++i) paced("Down");
    paced("Enter");
    wait(3);
  }
  void leaveArticle() { paced("Escape"); }
  // Speed choice `speed` and band choice `band` in the two dialogs.
  void options(int speed, int band) {
    tap("S");
    for (int i = 0; i < speed; ++i) tap("Down");
    tap("Enter");
    for (int i = 0; i < band; ++i) tap("Down");
    tap("Enter");
    wait(3);
  }
};

struct ViewerOutcome {
  TestFolder folder;
  ViewerResult result;
  Capture shot(const std::string& name) const { return readCapture(folder.file(name)); }
};

void runScript(ViewerOutcome& run, const TestIssue& issue, const Script& script, std::vector<std::string> args = {}) {
  writeIssue(run.folder.path, issue);
  ViewerRun viewer;
  viewer.folder = run.folder.path;
  viewer.args = std::move(args);
  viewer.script = script.text + "at " + std::to_string(script.now + 2) + " quit\n";
  run.result = runViewer(viewer);
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  ASSERT_FALSE(run.result.machineCheckFailed()) << run.result.err;
}

bool isSet(const Capture& shot, int x, int y) { return shot.at(x, y) != shot.at(ReferenceColumn, y); }

// The code of the glyph in text column `column` whose top row is y.
int glyphCode(const Capture& shot, int column, int y) {
  int code = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (isSet(shot, 8 + 8 * column + 8 - bit, y)) code |= 1 << bit;
  return code;
}

uint16_t glyphColour(const Capture& shot, int column, int y) { return shot.at(8 + 8 * column + 1, y + 8); }

// How many pixels the text stands raised: from the first glyph top row inside the band.
std::optional<int> textShift(const Capture& shot, Band band = FullBand) {
  for (int y = band.top + 1; y < band.bottom; ++y) {
    int set = 0;
    for (int x = 9; x <= 16; ++x) set += isSet(shot, x, y);
    if (set == 0 || set == 8) continue;
    int line = (glyphCode(shot, 0, y) - 'A') * 26 + glyphCode(shot, 1, y) - 'A';
    return 16 * line - (y - band.top);
  }
  return std::nullopt;
}

bool sameBand(const Capture& a, const Capture& b, Band band = FullBand) {
  for (int y = band.top + 1; y < band.bottom; ++y)
    for (int x = 0; x < PageWidth; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// The first and last rows of column x in `colour`, or -1, -1.
std::pair<int, int> rowsInColour(const Capture& shot, int x, uint16_t colour) {
  int first = -1, last = -1;
  for (int y = 0; y < PageHeight; ++y)
    if (shot.at(x, y) == colour) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

bool anyInColour(const Capture& shot, int x0, int x1, int y0, int y1, uint16_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (shot.at(x, y) == colour) return true;
  return false;
}

uint16_t pictureColour(int picture) { return toRgb565(standardPictureColour(picture)); }

// Entering the reader stands at position 1 with the counter at 2: at step 8, factor 2, the text
// is raised 4 pixels, so line L's glyph top is at row 76 + 16 L. Each frame starts with the colour
// the frame before ended with: at rest, the lines above the first visible markup show the colour
// of the last markup in view; in the first frame after scrolling up they keep the colour the
// window ended with before.
TEST(ReaderEndToEnd, MarkupColoursAndTheColourCarriedUpward) {
  std::string pairs;  // 32 columns in 128 bytes: markup and one character each
  for (int i = 0; i < 32; ++i) pairs += markup('W') + "x";
  std::vector<std::string> lines = {
      "A", markup('R') + "B", "C", pairs + "\x08\x02", markup('Z') + "E", markup('R') + "F"};
  while (lines.size() < 30) lines.push_back("H");
  lines.push_back(markup('G') + "D");
  while (lines.size() < 60) lines.push_back("H");
  TestIssue issue = readerIssue();
  issue.articles[0].text = joinLines(lines);

  const int upFrames = 4;
  Script script;
  script.openArticle(0);
  script.look("entry.png");
  script.paced("PageDown");
  script.look("down.png");
  script.wait(12);
  script.command("key down PageUp");
  for (int i = 0; i < upFrames; ++i, script.wait(1)) {
    if (i == 1) script.command("key up PageUp");
    script.capture("up" + std::to_string(i) + ".png");
  }
  ViewerOutcome run;
  runScript(run, issue, script);

  const uint16_t red = 0xF800, white = 0xFFFF, green = 0x07E0, black = 0;
  struct Check {
    std::string shot;
    int firstLine, line, column;
    char glyph;
    uint16_t colour;
  };
  std::vector<Check> checks = {
      {"entry.png", 0, 0, 0, 'A', red},  // from line 5, the frame before
      {"entry.png", 0, 1, 0, 'B', red},    {"entry.png", 0, 2, 0, 'C', red},
      {"entry.png", 0, 3, 31, 'x', white}, {"entry.png", 0, 3, 32, 8, white},    // 8, 2 at 128 and 129: glyphs
      {"entry.png", 0, 3, 33, 2, white},   {"entry.png", 0, 4, 0, 'E', black},   // no colour for Z
      {"entry.png", 0, 5, 0, 'F', red},    {"down.png", 23, 23, 0, 'H', green},  // from line 30, the frame before
      {"down.png", 23, 29, 0, 'H', green}, {"down.png", 23, 30, 0, 'D', green},
  };
  // The first frame back at the top still carries the window's green, the next one red again.
  int firstAtTop = -1;
  for (int i = 0; i < upFrames && firstAtTop < 0; ++i)
    if (glyphCode(run.shot("up" + std::to_string(i) + ".png"), 0, 76 + 16) == 'B') firstAtTop = i;
  ASSERT_GE(firstAtTop, 0);
  ASSERT_LT(firstAtTop + 1, upFrames);
  checks.push_back({"up" + std::to_string(firstAtTop) + ".png", 0, 0, 0, 'A', green});
  checks.push_back({"up" + std::to_string(firstAtTop) + ".png", 0, 1, 0, 'B', red});
  checks.push_back({"up" + std::to_string(firstAtTop + 1) + ".png", 0, 0, 0, 'A', red});

  for (const Check& c : checks) {
    SCOPED_TRACE(testing::Message() << c.shot << " line " << c.line << " column " << c.column);
    Capture shot = run.shot(c.shot);
    ASSERT_TRUE(shot.ok);
    int y = 76 + 16 * (c.line - c.firstLine);
    if (y > FullBand.top) { EXPECT_EQ(glyphCode(shot, c.column, y), c.glyph); }
    EXPECT_EQ(glyphColour(shot, c.column, y), c.colour);
  }
}

// Each case opens an article (row 1: 100 lines, row 2: 10 lines), acts, and then reads how far
// the text stands raised, twice, two frames apart, to see that it rests there. A picture at
// article row 100 tells the position itself (positions 0 and 1 raise the text alike when the
// counter stays): its first row stands at band row 100 - 2 P.
TEST(ReaderEndToEnd, ScrollLimits) {
  struct Case {
    const char* name;
    int row;
    std::function<void(Script&)> act;
    bool mouseStays;  // the pointer keeps scrolling: no move out of the way before the looks
    int shift, position;
  };
  auto pages = [](Script& s, const char* key, int count) {
    for (int i = 0; i < count; ++i) s.paced(key);
  };
  // 100 lines: the limit 8 x 76 = 608 puts line 99 on row 23, raised 16 x 76 + 2.
  // 10 lines: the limit 8 x -14 = -112 puts line 9 on row 23 too, lines 0..8 above it.
  const std::vector<Case> cases = {
      {"Down stops at the limit", 1,
       [&](Script& s) {
         pages(s, "PageDown", 3);
         s.hold("Down", 80);
       },
       false, 1218, 608},
      {"Up stops at 0", 1,
       [](Script& s) {
         s.hold("Down", 10);
         s.hold("Up", 30);
       },
       false, 2, 0},
      {"mouse above stops at 1", 1,
       [](Script& s) {
         s.mouse(320, 40);
         s.wait(30);
       },
       true, 4, 1},
      {"mouse above after Up leaves the counter", 1,
       [](Script& s) {
         s.hold("Up", 3);
         s.mouse(320, 40);
         s.wait(30);
       },
       true, 2, 1},
      {"short article: Down", 2, [](Script& s) { s.hold("Down", 5); }, false, -220, -112},
      {"short article: mouse below", 2,
       [](Script& s) {
         s.mouse(320, 470);
         s.wait(5);
       },
       true, -220, -112},
      {"short article: Page Down", 2, [&](Script& s) { pages(s, "PageDown", 1); }, false, -222, -112},
      {"short article: Up comes back", 2,
       [](Script& s) {
         s.hold("Down", 5);
         s.hold("Up", 3);
       },
       false, 2, 0},
      {"Page Down clamps", 1, [&](Script& s) { pages(s, "PageDown", 4); }, false, 1218, 608},
      {"Page Up clamps", 1, [&](Script& s) { pages(s, "PageUp", 1); }, false, 2, 0},
  };
  TestIssue issue = readerIssue();
  issue.articles[1].text = namedLines(100);
  issue.articles[2].text = namedLines(10);
  for (int article : {1, 2}) issue.articles[article].placements = {{400, 100, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.openArticle(c.row);
    c.act(script);
    if (c.mouseStays) {
      script.capture("a.png");
    } else {
      script.look("a.png");
    }
    script.wait(2);
    script.capture("b.png");
    ViewerOutcome run;
    runScript(run, issue, script);
    Capture a = run.shot("a.png"), b = run.shot("b.png");
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(textShift(a), c.shift);
    const int pictureTop = FullBand.top + 100 - 2 * c.position;
    EXPECT_EQ(rowsInColour(a, 450, pictureColour(7)).first,
              pictureTop + 58 <= FullBand.top ? -1 : std::max(pictureTop, FullBand.top + 1));
    EXPECT_TRUE(sameBand(a, b));
  }
}

TEST(ReaderEndToEnd, PageKeysArePacedArrowsMoveEveryFrame) {
  TestIssue issue = readerIssue();
  issue.articles[4].text = namedLines(600);
  Script script;
  script.openArticle(4);
  const int pageFrames = 45, lineFrames = 8;
  script.command("key down PageDown");
  for (int i = 0; i < pageFrames; ++i, script.wait(1)) script.capture("page" + std::to_string(i) + ".png");
  script.command("key up PageDown");
  script.wait(5);
  script.command("key down Down");
  script.wait(2);
  for (int i = 0; i < lineFrames; ++i, script.wait(1)) script.capture("line" + std::to_string(i) + ".png");
  script.command("key up Down");
  ViewerOutcome run;
  runScript(run, issue, script);

  auto shiftsOf = [&](const std::string& prefix, int count) {
    std::vector<int> shifts;
    for (int i = 0; i < count; ++i) {
      std::optional<int> shift = textShift(run.shot(prefix + std::to_string(i) + ".png"));
      EXPECT_TRUE(shift) << prefix << i;
      shifts.push_back(shift.value_or(0));
    }
    return shifts;
  };
  const std::vector<int> paged = shiftsOf("page", pageFrames), lined = shiftsOf("line", lineFrames);
  std::vector<int> jumpFrames;
  for (int i = 1; i < pageFrames; ++i) {
    if (paged[i] == paged[i - 1]) continue;
    EXPECT_EQ(paged[i] - paged[i - 1], 368) << "frame " << i;
    jumpFrames.push_back(i);
  }
  EXPECT_GE(jumpFrames.size(), 3u);
  for (size_t j = 1; j < jumpFrames.size(); ++j)
    EXPECT_GE(jumpFrames[j] - jumpFrames[j - 1], 9) << "three ticks of 18.2 Hz at 60 frames a second";
  for (int i = 1; i < lineFrames; ++i) EXPECT_EQ(lined[i] - lined[i - 1], 2) << "frame " << i;
}

// What a dialog frame shows: the heading at rows 250..257, item i at rows 260 + 8i .. 267 + 8i.
bool rowsHold(const Capture& shot, int firstRow, int lastRow, uint16_t colour) {
  return anyInColour(shot, 16, 400, firstRow, lastRow, colour);
}
bool showsSpeedDialog(const Capture& shot) {
  return rowsHold(shot, 250, 257, MenuText) && rowsHold(shot, 292, 299, MenuText);
}
bool showsSizeDialog(const Capture& shot) {
  return rowsHold(shot, 250, 257, MenuText) && rowsHold(shot, 260, 267, MenuHighlight) &&
         rowsHold(shot, 268, 275, MenuText) && !rowsHold(shot, 276, 299, MenuText);
}

TEST(ReaderEndToEnd, HeldEnterSkipsTheSpeedDialog) {
  TestIssue issue = readerIssue();
  issue.articles[1].text = namedLines(100);
  Script script;
  script.openArticle(1);
  script.command("key down Enter");
  script.wait(3);
  script.command("key down S");
  script.wait(1);
  script.capture("dialog.png");  // the first dialog frame shown
  script.command("key up S");
  script.wait(5);
  script.command("key up Enter");  // its repeats stopped when S went down
  script.wait(5);
  script.capture("waiting.png");
  script.tap("Enter");
  script.look("after.png");
  script.hold("Down", 10);
  script.look("moved.png");
  ViewerOutcome run;
  runScript(run, issue, script);

  EXPECT_TRUE(showsSizeDialog(run.shot("dialog.png")));
  EXPECT_TRUE(showsSizeDialog(run.shot("waiting.png")));  // until Enter is set again
  // Speed choice 0 (step 16, factor 1) in the full band: one pixel a frame.
  EXPECT_EQ(textShift(run.shot("after.png")), 2);
  EXPECT_EQ(textShift(run.shot("moved.png")), 12);
}

TEST(ReaderEndToEnd, HeldSReopensTheDialogs) {
  TestIssue issue = readerIssue();
  issue.articles[1].text = namedLines(100);
  Script script;
  script.openArticle(1);
  script.command("key down S");
  script.wait(3);
  script.capture("first.png");
  script.tap("Enter");
  script.wait(2);
  script.tap("Enter");
  script.wait(3);
  script.capture("again.png");
  script.command("key up S");
  script.wait(2);
  script.tap("Enter");
  script.wait(2);
  script.tap("Enter");
  script.look("after.png");
  ViewerOutcome run;
  runScript(run, issue, script);

  EXPECT_TRUE(showsSpeedDialog(run.shot("first.png")));
  EXPECT_TRUE(showsSpeedDialog(run.shot("again.png")));
  EXPECT_EQ(textShift(run.shot("after.png")), 2);  // back in the reader at speed choice 0
}

// Each dialog frame takes one retrace whether the page is flipped or copied, so keys held for one
// frame move the selection alike and the frames look the same in both modes.
TEST(ReaderEndToEnd, DialogFramesTakeOneRetraceInBothModes) {
  TestIssue issue = readerIssue();
  issue.articles[1].text = namedLines(100);
  Script script;
  script.openArticle(1);
  script.tap("S");
  script.tap("Down");
  script.tap("Down");
  script.capture("speed.png");
  script.tap("Enter");
  script.tap("Down");
  script.capture("size.png");
  script.tap("Enter");
  script.wait(3);
  script.look("after.png");
  ViewerOutcome flipped, copied;
  runScript(flipped, issue, script);
  runScript(copied, issue, script, {"/m1"});

  for (const char* name : {"speed.png", "size.png", "after.png"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(copied.shot(name).ok);
    EXPECT_EQ(copied.shot(name).pixels, flipped.shot(name).pixels);
  }
  // Speed choice 2 (step 4, factor 4) in the shrinked band: position 1, counter 2, 8 pixels.
  EXPECT_EQ(textShift(copied.shot("after.png"), ShrinkedBand), 8);
}

TEST(ReaderEndToEnd, BandAndSpeedStayForTheNextArticle) {
  TestIssue issue = readerIssue();
  issue.articles[1].text = namedLines(100);
  issue.articles[2].text = namedLines(100);
  Script script;
  script.openArticle(1);
  script.options(4, 1);  // fast (step 1, factor 1), shrinked band
  script.look("first.png");
  script.leaveArticle();
  script.paced("Down");
  script.paced("Enter");
  script.look("next.png");
  script.hold("Down", 3);
  script.look("moved.png");
  ViewerOutcome run;
  runScript(run, issue, script);

  const uint16_t header = pictureColour(28), footer = pictureColour(27);
  for (const char* name : {"first.png", "next.png", "moved.png"}) {
    SCOPED_TRACE(name);
    Capture shot = run.shot(name);
    ASSERT_TRUE(shot.ok);
    EXPECT_NE(shot.at(100, 59), header);
    EXPECT_EQ(shot.at(100, 60), header);
    EXPECT_EQ(shot.at(100, 139), header);
    EXPECT_NE(shot.at(100, 140), header);
    EXPECT_EQ(shot.at(100, 396), footer);
    EXPECT_EQ(shot.at(100, 415), footer);
    EXPECT_NE(shot.at(100, 416), footer);
  }
  // At step 1 the counter is always 1: at position 1 the text stands one line and 1 pixel
  // raised, and it moves a line per frame.
  EXPECT_EQ(textShift(run.shot("first.png"), ShrinkedBand), 17);
  EXPECT_EQ(textShift(run.shot("next.png"), ShrinkedBand), 17);
  EXPECT_EQ(textShift(run.shot("moved.png"), ShrinkedBand), 17 + 3 * 16);
}

// Pictures are drawn from their second row on, picture row r on band row y + r - 1 - O with
// O = (16 / step) x position; one Page Down moves them 23 lines, 368 pixels, at every speed.
TEST(ReaderEndToEnd, PicturesInTheBand) {
  const Rgb888 thinColour{0x84, 0x42, 0x24};
  TestIssue issue = readerIssue();
  issue.pictures[40] = {CompressedBmpPicture, flatImage(4, 1, thinColour)};
  std::vector<std::string> lines(60, "ab");
  issue.articles[3].text = joinLines(lines);
  issue.articles[3].placements = {
      {300, 0, 7},     // straddles the band's top
      {100, 370, 8},   // straddles its bottom
      {500, 100, 40},  // one row high: nothing
      {600, 200, 5},   // cut at column 640
      {420, 400, 7},   // below the band until paged
  };
  const int steps[] = {16, 8, 4, 2, 1};
  for (int speed = 0; speed < 5; ++speed) {
    const int offset = 16 / steps[speed];  // at position 1
    SCOPED_TRACE(testing::Message() << "step " << steps[speed]);
    Script script;
    script.openArticle(3);
    script.options(speed, 0);
    script.look("entry.png");
    script.paced("PageDown");
    script.look("paged.png");
    ViewerOutcome run;
    runScript(run, issue, script);
    Capture entry = run.shot("entry.png"), paged = run.shot("paged.png");
    ASSERT_TRUE(entry.ok && paged.ok);

    EXPECT_EQ(rowsInColour(entry, 350, pictureColour(7)), std::make_pair(81, 138 - offset));
    EXPECT_EQ(rowsInColour(entry, 150, pictureColour(8)), std::make_pair(450 - offset, 461));
    EXPECT_FALSE(anyInColour(entry, 500, 503, 0, 479, toRgb565(thinColour)));
    const int row5 = 280 - offset + 10;
    EXPECT_EQ(entry.at(639, row5), pictureColour(5));
    EXPECT_NE(entry.at(0, row5 + 1), pictureColour(5));  // nothing wrapped into the next row
    EXPECT_EQ(rowsInColour(entry, 450, pictureColour(7)), std::make_pair(-1, -1));

    EXPECT_EQ(rowsInColour(paged, 450, pictureColour(7)), std::make_pair(480 - offset - 368, 480 - offset - 368 + 58));
  }
}

// The fire stands 600 pixels below the text's top, 160 pixels wide from column 400, with its
// image row 99 a black line under the flames.
TEST(ReaderEndToEnd, FireInArticle13) {
  TestIssue issue = readerIssue();
  issue.articles[13].text = namedLines(60);
  Script script;
  script.openArticle(13);
  script.look("entry.png");
  script.paced("PageDown");
  script.wait(10);
  script.look("paged.png");
  ViewerOutcome run;
  runScript(run, issue, script);
  Capture entry = run.shot("entry.png"), paged = run.shot("paged.png");
  ASSERT_TRUE(entry.ok && paged.ok);

  for (int y = FullBand.top + 1; y < FullBand.bottom; ++y) ASSERT_FALSE(isSet(entry, 480, y)) << y;
  // Position 185 at step 8: offset 370, the fire's rows from 80 + 600 - 370 = 310 to 408.
  EXPECT_FALSE(isSet(paged, 480, 309));
  for (int y = 310; y < 408; ++y) ASSERT_TRUE(isSet(paged, 480, y)) << y;
  EXPECT_EQ(paged.at(480, 408), 0);
  EXPECT_FALSE(isSet(paged, 480, 409));
  EXPECT_FALSE(isSet(paged, 399, 350));
  EXPECT_TRUE(isSet(paged, 400, 350));
  EXPECT_TRUE(isSet(paged, 559, 350));
  EXPECT_FALSE(isSet(paged, 560, 350));
}

std::string record(const std::string& text) {
  std::string bytes = text;
  bytes.resize(128, ' ');
  return bytes + "\r\n";
}

// F2 held for several frames, a second article, a save name leading out of the folder and one
// whose place a directory holds: two files, nothing else, and the reader runs on.
TEST(ReaderEndToEnd, ExportWritesTheArticleOnScreen) {
  TestIssue issue = readerIssue();
  issue.articles[7].saveName = "../tkevil.txt";
  issue.articles[8].saveName = "busy.txt";
  Script script;
  script.openArticle(5);
  script.hold("F2", 5);
  script.leaveArticle();
  for (int row = 6; row <= 8; ++row) {
    script.paced("Down");
    script.paced("Enter");
    script.wait(3);
    script.tap("F2");
    if (row < 8) script.leaveArticle();
  }
  script.look("still.png");
  ViewerOutcome run;
  const std::filesystem::path outside = std::filesystem::path(run.folder.path).parent_path() / "tkevil.txt";
  const bool outsideExisted = std::filesystem::exists(outside);
  std::filesystem::create_directory(run.folder.file("busy.txt"));
  runScript(run, issue, script);

  auto expected = [](int n) { return record("Article " + std::to_string(n)) + record("") + record("Some text."); };
  EXPECT_EQ(readFile(run.folder.file("art5.txt")), expected(5));
  EXPECT_EQ(readFile(run.folder.file("art6.txt")), expected(6));
  if (!outsideExisted) { EXPECT_FALSE(std::filesystem::exists(outside)); }
  EXPECT_TRUE(std::filesystem::is_directory(run.folder.file("busy.txt")));
  EXPECT_TRUE(std::filesystem::is_empty(run.folder.file("busy.txt")));
  for (const auto& entry : std::filesystem::directory_iterator(run.folder.path))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  // One line for each press, held or not.
  auto lines = [&](const std::string& text) {
    size_t count = 0;
    for (size_t at = run.result.err.find(text); at != std::string::npos; at = run.result.err.find(text, at + 1))
      ++count;
    return count;
  };
  EXPECT_EQ(lines("article exported: art5.txt\n"), 1u) << run.result.err;
  EXPECT_EQ(lines("article exported: art6.txt\n"), 1u) << run.result.err;
  EXPECT_EQ(lines("article not exported"), 2u) << run.result.err;
  EXPECT_EQ(run.shot("still.png").at(100, 40), pictureColour(28));  // the reader runs on
}

// Save names of the viewer's own files are refused in any case, with the one line of a refused
// name, and so is a link to one of them; any other link is followed and its target replaced; a
// replaced file keeps its permissions.
TEST(ReaderEndToEnd, ExportKeepsTheViewersFilesAndFollowsLinks) {
  TestIssue issue = readerIssue();
  const char* const refused[] = {"TKM02.DAT", "tk_theme.xm", "Temp2", "intro.BMP"};
  for (int row = 0; row < 4; ++row) issue.articles[row].saveName = refused[row];
  issue.articles[4].saveName = "link.txt";
  issue.articles[5].saveName = "kept.txt";
  issue.articles[6].saveName = "alias.txt";
  Script script;
  script.openArticle(0);
  script.tap("F2");
  for (int row = 1; row <= 6; ++row) {
    script.leaveArticle();
    script.paced("Down");
    script.paced("Enter");
    script.wait(3);
    script.tap("F2");
  }
  ViewerOutcome run;
  namespace fs = std::filesystem;
  const std::string module = "not really a module";
  std::ofstream(run.folder.file("tk_theme.xm")) << module;
  std::ofstream(run.folder.file("real.txt")) << "old";
  fs::permissions(run.folder.file("real.txt"), fs::perms(0640));
  fs::create_symlink("real.txt", run.folder.file("link.txt"));
  std::ofstream(run.folder.file("kept.txt")) << "old";
  fs::permissions(run.folder.file("kept.txt"), fs::perms(0604));
  fs::create_symlink("tkm02.dat", run.folder.file("alias.txt"));
  runScript(run, issue, script);

  const std::string archive = readFile(run.folder.file("tkm02.dat"));
  const std::vector<uint8_t> written = buildArchive(issue);
  EXPECT_EQ(archive, std::string(written.begin(), written.end()));
  EXPECT_EQ(readFile(run.folder.file("tk_theme.xm")), module);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(run.folder.path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"alias.txt", "kept.txt", "link.txt", "real.txt", "script.txt",
                                             "tk_theme.xm", "tkm02.dat"}));

  auto expected = [](int n) { return record("Article " + std::to_string(n)) + record("") + record("Some text."); };
  EXPECT_TRUE(fs::is_symlink(run.folder.file("link.txt")));
  EXPECT_EQ(readFile(run.folder.file("real.txt")), expected(4));
  EXPECT_EQ(fs::status(run.folder.file("real.txt")).permissions(), fs::perms(0640));
  EXPECT_EQ(readFile(run.folder.file("kept.txt")), expected(5));
  EXPECT_EQ(fs::status(run.folder.file("kept.txt")).permissions(), fs::perms(0604));
  // One line for each press: four refusals, the two files written, the link's refusal (after the
  // module that is not one).
  const std::string line = "tarnwick: article not exported: its file name is not a plain file name\n";
  EXPECT_EQ(run.result.err, "tarnwick: no music: tk_theme.xm: not a module the player knows\n" + line + line + line +
                                line + "tarnwick: article exported: link.txt\ntarnwick: article exported: kept.txt\n" +
                                line);
}

}  // namespace
