// The real viewer, headless, driven through the main menu, the contents list and the reader by
// scripted keys and mouse input; the frames are read back from captures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

// --- Driving the viewer ---

// An input script; press and click hold for two frames so that one pass of the loop sees them.
struct Script {
  std::string text;
  Script& at(int frame, const std::string& command) {
    text += "at " + std::to_string(frame) + " " + command + "\n";
    return *this;
  }
  Script& press(int frame, const std::string& key) {
    return at(frame, "key down " + key).at(frame + 2, "key up " + key);
  }
  Script& click(int frame, int x, int y, const std::string& button = "left") {
    return at(frame, "mouse " + std::to_string(x) + " " + std::to_string(y))
        .at(frame + 1, "button " + button + " down")
        .at(frame + 3, "button " + button + " up");
  }
};

struct Run {
  TestFolder folder;
  ViewerResult result;
  std::map<int, Capture> shots;
  bool exported(int article) const {
    return std::filesystem::exists(folder.file("art" + std::to_string(article) + ".txt"));
  }
};

// Runs `script` with captures of `frames` and a quit at `quitFrame`.
std::unique_ptr<Run> runScript(Script script, const std::vector<int>& frames, int quitFrame,
                               const TestIssue& issue = standardIssue()) {
  auto run = std::make_unique<Run>();
  script.text = "at 1 mouse 600 275\n" + script.text;  // between the list's bands, outside the menu's
  for (int frame : frames) script.at(frame, "capture f" + std::to_string(frame) + ".png");
  script.at(quitFrame, "quit");
  writeIssue(run->folder.path, issue);
  ViewerRun viewer;
  viewer.folder = run->folder.path;
  viewer.script = script.text;
  run->result = runViewer(viewer);
  for (int frame : frames) run->shots[frame] = readCapture(run->folder.file("f" + std::to_string(frame) + ".png"));
  return run;
}

std::vector<int> frameRange(int first, int last) {
  std::vector<int> frames;
  for (int frame = first; frame <= last; ++frame) frames.push_back(frame);
  return frames;
}

// --- Reading the frames ---

uint16_t pictureColour(int picture) { return toRgb565(standardPictureColour(picture)); }

bool isParticle(uint16_t value) {
  static const std::set<uint16_t> greys = [] {
    std::set<uint16_t> set;
    for (int g = 200; g <= 231; ++g) set.insert(toRgb565({uint8_t(g), uint8_t(g), uint8_t(g)}));
    return set;
  }();
  return greys.count(value) != 0;
}

// The most frequent value in a rectangle: particles and the pointer do not change it.
uint16_t dominant(const Capture& shot, int left, int top, int width, int height) {
  std::map<uint16_t, int> counts;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) ++counts[shot.at(x, y)];
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// Highlight sprites: picture and the centre of the area it covers.
struct SpriteArea {
  int picture, x, y;
};
constexpr SpriteArea Sprites[4] = {{1, 272, 94}, {3, 243, 141}, {2, 253, 193}, {4, 281, 230}};

// Bare: the bright background without a highlight or window, the frame that is finished after
// Esc on the menu ended the loop.
enum class Shown { Gone, Intro, Menu, List, Reader, Bare };
struct View {
  Shown screen;
  int section;  // the highlighted section on the menu, else -1
  bool operator==(const View&) const = default;
};

// The menu shows a highlight sprite; the list keeps the bright background at the top of the
// screen and opens its dark window from line 270; the reader's background is dark everywhere.
View viewOf(const Capture& shot) {
  if (!shot.ok) return {Shown::Gone, -1};
  if (dominant(shot, 560, 20, 60, 30) == toRgb565(standardIntroColour)) return {Shown::Intro, -1};
  for (int s = 0; s < 4; ++s)
    if (dominant(shot, Sprites[s].x - 20, Sprites[s].y - 10, 40, 20) == pictureColour(Sprites[s].picture))
      return {Shown::Menu, s};
  if (dominant(shot, 560, 20, 60, 30) != pictureColour(9)) return {Shown::Reader, -1};
  // The list window covers lines 270..272 from its first frame on.
  return {dominant(shot, 20, 270, 40, 3) == pictureColour(9) ? Shown::Bare : Shown::List, -1};
}

std::string describe(const View& view) {
  switch (view.screen) {
    case Shown::Gone:
      return "gone";
    case Shown::Intro:
      return "intro";
    case Shown::Menu:
      return "menu " + std::to_string(view.section);
    case Shown::List:
      return "list";
    case Shown::Reader:
      return "reader";
    case Shown::Bare:
      return "bare";
  }
  return "?";
}

// The frames at which the shown screen changes, from the first captured frame on.
std::vector<std::pair<int, std::string>> changes(const Run& run) {
  std::vector<std::pair<int, std::string>> seen;
  for (auto& [frame, shot] : run.shots) {
    std::string now = describe(viewOf(shot));
    if (seen.empty() || seen.back().second != now) seen.push_back({frame, now});
  }
  return seen;
}

std::vector<std::string> screensSeen(const Run& run) {
  std::vector<std::string> names;
  for (auto& change : changes(run)) names.push_back(change.second);
  return names;
}

int firstFrameShowing(const Run& run, const std::string& what) {
  for (auto& [frame, shot] : run.shots)
    if (describe(viewOf(shot)) == what) return frame;
  return -1;
}

// The pointer is a flat 16x16 picture whose last column is never drawn.
bool pointerAt(const Capture& shot, int x, int y) { return dominant(shot, x, y, 15, 16) == pictureColour(6); }

constexpr uint16_t ListNormal = 36577, ListHighlight = 56535;
bool isTitlePixel(uint16_t value) { return value == ListNormal || value == ListHighlight; }

// How far the titles of `shot` stand below those of `rest` (the same row at rest): the vertical
// shift under which their title pixels agree on lines 216..328, particles and pointer left out.
std::optional<int> slideOffset(const Capture& shot, const Capture& rest) {
  for (int dy = -16; dy <= 16; ++dy) {
    bool same = true;
    int compared = 0;
    for (int y = 216; y <= 328 && same; ++y)
      for (int x = 0; x < 640 && same; ++x) {
        uint16_t a = shot.at(x, y), b = rest.at(x, y - dy);
        if (isParticle(a) || isParticle(b) || a == pictureColour(6) || b == pictureColour(6)) continue;
        same = isTitlePixel(a) == isTitlePixel(b);
        compared += isTitlePixel(a);
      }
    if (same && compared > 0) return dy;
  }
  return std::nullopt;
}

TestIssue issueWithLongArticles() {
  TestIssue issue = standardIssue();
  for (TestArticle& article : issue.articles) {
    std::string text;
    for (int line = 0; line < 80; ++line) text += article.title + " line " + std::to_string(line) + "\r\n";
    article.text = text;
  }
  return issue;
}

// --- The screen changes ---

TEST(Screens, HoldingEscapeWalksBackAndEndsThreeTicksApart) {
  Script script;
  script.press(20, "Enter").press(40, "Enter").at(70, "key down Escape");
  auto run = runScript(script, frameRange(60, 110), 200);
  EXPECT_EQ(run->result.status, 0);
  EXPECT_FALSE(run->result.machineCheckFailed()) << run->result.err;
  auto seen = changes(*run);
  // Esc on the menu finishes its frame without a screen to draw, then the program ends.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].second, "reader");
  EXPECT_EQ(seen[1].second, "list");
  EXPECT_EQ(seen[2].second, "menu 0");
  EXPECT_EQ(seen[3].second, "bare");
  EXPECT_EQ(seen[4].second, "gone");
  EXPECT_EQ(seen[4].first, seen[3].first + 1);
  // Three ticks of 18.2 Hz take 7 to 10 frames at 60 Hz, depending on where the first falls.
  int toMenu = seen[2].first - seen[1].first, toEnd = seen[3].first - seen[2].first;
  EXPECT_TRUE(toMenu >= 7 && toMenu <= 10) << toMenu;
  EXPECT_TRUE(toEnd >= 7 && toEnd <= 10) << toEnd;
  EXPECT_TRUE(toMenu + toEnd >= 17 && toMenu + toEnd <= 20) << toMenu + toEnd;
}

TEST(Screens, MenuClicksButtonsAndKeys) {
  struct Case {
    const char* what;
    Script input;
    std::vector<std::string> screens;
  };
  std::vector<Case> cases = {
      {"a click outside the four rectangles does nothing",
       Script().click(30, 100, 400).click(50, 450, 290),
       {"menu 0"}},
      {"a click in section 2's rectangle opens it, though 0 was highlighted",
       Script().click(30, 300, 210),
       {"menu 0", "menu 2", "list"}},
      {"the edge of section 3's rectangle counts", Script().click(30, 411, 284), {"menu 0", "menu 3", "list"}},
      {"just outside it does not", Script().click(30, 412, 284), {"menu 0"}},
      {"both buttons held: neither a click nor a right click",
       Script().at(30, "mouse 300 120").at(31, "button left down").at(31, "button right down"),
       {"menu 0"}},
      {"a right click ends the program", Script().click(30, 500, 400, "right"), {"menu 0", "bare", "gone"}},
      {"Enter is taken before Esc: both together open the list",
       Script().at(30, "key down Enter").at(30, "key down Escape").at(32, "key up Enter").at(32, "key up Escape"),
       {"menu 0", "list"}},
  };
  for (Case& c : cases) {
    auto run = runScript(c.input, frameRange(25, 60), 100);
    EXPECT_EQ(run->result.status, 0) << c.what;
    EXPECT_EQ(screensSeen(*run), c.screens) << c.what;
  }
}

TEST(Screens, AClickTooSoonAfterAPacedActionIsLost) {
  struct Case {
    int delay;  // frames from the Down key to the click
    bool opens;
  };
  // The Down key acts at once (the counter is full); the click must come 3 ticks after it.
  for (Case c : std::vector<Case>{{3, false}, {5, false}, {14, true}}) {
    Script script;
    script.at(28, "mouse 500 400").press(30, "Down").click(30 + c.delay, 300, 165);
    auto run = runScript(script, frameRange(28, 70), 100);
    EXPECT_GE(firstFrameShowing(*run, "menu 1"), 0) << "the Down acted, delay " << c.delay;
    EXPECT_EQ(firstFrameShowing(*run, "list") >= 0, c.opens) << "delay " << c.delay;
  }
}

TEST(Screens, CursorKeysOnTheMenuParkThePointer) {
  Script script;
  script.at(20, "mouse 500 400").press(30, "Down").at(50, "mouse 300 120");
  auto run = runScript(script, frameRange(25, 55), 80);
  const Capture& before = run->shots[28];
  EXPECT_TRUE(pointerAt(before, 500, 400));
  const Capture& parked = run->shots[45];
  EXPECT_EQ(viewOf(parked), (View{Shown::Menu, 1}));
  EXPECT_TRUE(pointerAt(parked, 0, 0));
  EXPECT_FALSE(pointerAt(parked, 500, 400));
  // A later move into a rectangle selects again.
  EXPECT_EQ(viewOf(run->shots[55]), (View{Shown::Menu, 0}));
}

// --- The contents list ---

TEST(ContentsList, OpensFromItsMiddleOverFiftyFrames) {
  Script script;
  script.press(20, "Enter");
  auto run = runScript(script, frameRange(18, 90), 95);
  int first = firstFrameShowing(*run, "list");
  ASSERT_GT(first, 0);
  const uint16_t bright = pictureColour(9);
  const uint16_t dark = run->shots[first].at(2, 271);
  ASSERT_NE(dark, bright);
  for (int k = 1; k <= 55; ++k) {
    const Capture& shot = run->shots[first + k - 1];
    int inset = std::max(100 - 2 * k, 1);
    for (int y = 0; y < PageHeight; ++y) {
      uint16_t value = shot.at(2, y);
      if (isParticle(value)) continue;
      bool inside = y >= 172 + inset && y <= 370 - inset;
      ASSERT_EQ(value, inside ? dark : bright) << "frame " << k << " of the list, line " << y;
    }
  }
  // Open: the window covers lines 173..369, its frame lines lie on 177 and 365.
  const Capture& open = run->shots[first + 60];
  EXPECT_EQ(dominant(open, 300, 177, 40, 1), 6745);
  EXPECT_EQ(dominant(open, 300, 365, 40, 1), 6745);
  EXPECT_EQ(dominant(open, 4, 250, 1, 40), 6745);
  EXPECT_EQ(dominant(open, 636, 250, 1, 40), 6745);
  EXPECT_EQ(open.at(636, 365), dark);
}

TEST(ContentsList, PointerRowsStepTheListAndPark) {
  struct Case {
    const char* what;
    int row;
    int article;  // the article the reader then shows (exported with F2)
    bool parked;  // the pointer jumped to 320, 270
  };
  // Three Downs in section 0 first, so that the cursor stands on article 3.
  const std::vector<Case> cases = {
      {"row 259 moves up one row", 259, 2, true},
      {"row 260 does nothing", 260, 3, false},
      {"row 290 does nothing", 290, 3, false},
      {"row 291 moves down one row", 291, 4, true},
  };
  for (const Case& c : cases) {
    Script script;
    script.press(20, "Enter").press(35, "Down").press(50, "Down").press(65, "Down");
    script.at(80, "mouse 500 " + std::to_string(c.row));
    script.press(110, "Enter").press(130, "F2");
    auto run = runScript(script, {100}, 150);
    EXPECT_EQ(viewOf(run->shots[100]).screen, Shown::List) << c.what;
    EXPECT_EQ(pointerAt(run->shots[100], 320, 270), c.parked) << c.what;
    EXPECT_EQ(pointerAt(run->shots[100], 500, c.row), !c.parked) << c.what;
    for (int article = 0; article < 8; ++article)
      EXPECT_EQ(run->exported(article), article == c.article) << c.what << ": article " << article;
  }
}

TEST(ContentsList, SectionsOpenOnTheirFirstArticle) {
  struct Case {
    int downs;  // on the menu
    int article;
  };
  for (Case c : std::vector<Case>{{0, 0}, {1, 19}, {2, 23}, {3, 30}}) {
    Script script;
    for (int i = 0; i < c.downs; ++i) script.press(20 + 15 * i, "Down");
    script.press(80, "Enter").press(100, "Enter").press(120, "F2");
    auto run = runScript(script, {}, 140);
    for (int article = 0; article < 32; ++article)
      EXPECT_EQ(run->exported(article), article == c.article) << "section " << c.downs << ": " << article;
  }
}

TEST(ContentsList, TitlesSlideThroughTheBand) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // on section 3's open list, 25 frames apart from frame 140
    int before;                     // the offset against the final rest before the last key
    std::vector<int> offsets;       // from the first frame after the last key that differs
  };
  const std::vector<Case> cases = {
      {"a Down slides up from 15 below", {"Down"}, 16, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}},
      {"an Up slides down from 15 above",
       {"Down", "Up"},
       -16,
       {-15, -14, -13, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 0, 0}},
      {"the second Down at the last row leaves no slide", {"Down", "Down"}, 0, {}},
      {"the first Up at the first row leaves no slide", {"Up"}, 0, {}},
  };
  for (const Case& c : cases) {
    Script script;
    script.press(20, "Down").press(35, "Down").press(50, "Down").press(70, "Enter");
    for (size_t i = 0; i < c.keys.size(); ++i) script.press(int(140 + 25 * i), c.keys[i]);
    int keyFrame = int(140 + 25 * (c.keys.size() - 1));
    std::vector<int> frames = frameRange(keyFrame - 2, keyFrame + 24);
    frames.push_back(250);  // long after: the titles at rest
    auto run = runScript(script, frames, 260);
    ASSERT_EQ(viewOf(run->shots[250]).screen, Shown::List) << c.what;
    std::vector<int> seen;
    for (int frame = keyFrame - 2; frame <= keyFrame + 24; ++frame) {
      auto offset = slideOffset(run->shots[frame], run->shots[250]);
      seen.push_back(offset ? *offset : 99);
    }
    EXPECT_EQ(seen.front(), c.before) << c.what;
    if (c.offsets.empty()) {
      EXPECT_EQ(seen, std::vector<int>(seen.size(), 0)) << c.what;
      continue;
    }
    auto slide = std::find_if(seen.begin(), seen.end(), [&](int o) { return o != c.before; });
    ASSERT_GE(seen.end() - slide, ptrdiff_t(c.offsets.size())) << c.what;
    EXPECT_EQ(std::vector<int>(slide, slide + ptrdiff_t(c.offsets.size())), c.offsets) << c.what;
  }
}

TEST(ContentsList, RapidDownsRestartTheSlide) {
  Script script;
  script.press(20, "Enter").press(90, "Down").press(102, "Down");
  std::vector<int> frames = frameRange(88, 125);
  frames.push_back(180);
  auto run = runScript(script, frames, 190);
  std::vector<int> offsets;  // 99: no shift matches (the titles of another row at the band)
  for (int frame = 88; frame <= 125; ++frame) {
    auto offset = slideOffset(run->shots[frame], run->shots[180]);
    offsets.push_back(offset ? *offset : 99);
  }
  auto restart = std::find(offsets.begin(), offsets.end(), 15);
  ASSERT_NE(restart, offsets.end());
  EXPECT_TRUE(std::all_of(offsets.begin(), restart, [](int o) { return o == 99; }));
  EXPECT_LT(88 + (restart - offsets.begin()) - 91, 16) << "the second Down came while the first slide ran";
  ASSERT_GE(offsets.end() - restart, 17);
  std::vector<int> expected = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0};
  EXPECT_EQ(std::vector<int>(restart, restart + 17), expected);
}

// --- The reader ---

TEST(Reader, LeavingAndEnteringAgainShowsTheArticleFromItsStart) {
  Script script;
  script.press(20, "Enter").press(40, "Down").press(60, "Enter").at(70, "mouse 600 275");
  script.at(85, "key down Down").at(100, "key up Down").at(101, "mouse 600 275");
  script.press(120, "Escape").press(140, "Enter").at(150, "mouse 600 275");
  auto run = runScript(script, {80, 110, 130, 170}, 200, issueWithLongArticles());
  EXPECT_EQ(viewOf(run->shots[80]).screen, Shown::Reader);
  EXPECT_EQ(viewOf(run->shots[130]).screen, Shown::List);
  EXPECT_NE(run->shots[80].pixels, run->shots[110].pixels) << "Down scrolled the text";
  EXPECT_EQ(run->shots[80].pixels, run->shots[170].pixels) << "the same article from its start";
}

// --- The whole run ---

TEST(Screens, TheSameScriptGivesTheSameFrames) {
  Script script;
  script.at(15, "mouse 300 210")
      .press(25, "Enter")
      .click(55, 300, 275)
      .press(75, "Escape")
      .press(90, "Down")
      .press(100, "Down")
      .press(115, "Escape")
      .press(135, "Escape");
  std::vector<int> frames = {0, 10, 20, 30, 50, 60, 70, 85, 95, 105, 120, 130};
  auto first = runScript(script, frames, 150, issueWithLongArticles());
  auto second = runScript(script, frames, 150, issueWithLongArticles());
  for (int frame : frames) {
    EXPECT_TRUE(first->shots[frame].ok) << frame;
    EXPECT_EQ(first->shots[frame].pixels, second->shots[frame].pixels) << "frame " << frame;
  }
  EXPECT_EQ(first->result.out, second->result.out);
  std::vector<std::string> expected = {"intro", "menu 0", "menu 2", "list", "reader", "list", "menu 3"};
  EXPECT_EQ(screensSeen(*first), expected) << "the script reaches every screen";
}

}  // namespace
