// The viewer compiled for the browser, in headless Chromium, against the native one. The browser
// build's deterministic mode (viewer.html#script=) runs the scripts of tests/host/browser/scripts
// (menu, every list, a long read, both options dialogs and the shrinked band, the fire, F2) in
// the web edition of the demo issue and of an issue the test builds; every capture must be the
// native headless capture pixel for pixel, every file the program wrote the same bytes, and the
// exit status and standard output the same. The page asks for nothing outside its folder. And in
// real time, driven by key events as a reader's: the page's scale, the music from the first key
// on, F2's download (the native export's bytes), F12's, and the keys released when focus goes.
// And as every visitor comes: phones by touch, desktops of every size and zoom, the keyboard alone,
// the mouse and wheel, the screen as text for a screen reader, sound through freeze and resume,
// and each missing or damaged file of an edition.
// Moments: a real-time session's address opened again shows its frame, and tkmtool moment's script
// gives the same frame natively; every article page's viewer link opens the reader there at the
// line asked; bad links each say what is wrong and start at the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/code_page_437.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

struct ScriptRun {
  const char* script;
  const char* args;  // the program's arguments, in both runs
};
constexpr ScriptRun Runs[] = {{"menu", ""}, {"lists", ""},  {"reader", ""},    {"options", ""},
                              {"fire", ""}, {"export", ""}, {"reader", "/m1"}, {"menu", "/ns"}};

std::string scriptPath(const char* name) {
  return std::string(SOURCE_DIR "/tests/host/browser/scripts/") + name + ".script";
}

// How many pixels of two captures differ.
int differentPixels(const Capture& a, const Capture& b) {
  int different = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) different += a.pixels[i] != b.pixels[i];
  return different;
}

// The test's issue: long text to scroll, a picture in it with more than one colour in each of its
// JPEG blocks, and the fire article's text.
TestIssue browserIssue() {
  TestIssue issue = standardIssue();
  std::string text;
  for (int n = 0; n < 150; ++n)
    text += "\x08\x02" + std::string(1, "RGBYCW"[n % 6]) + "Line " + std::to_string(n) + " of a long article, " +
            std::string(n % 40, '=') + "\r\n";
  issue.articles[1].text = text;
  TestImage shaded{96, 48, {}};
  for (int y = 0; y < shaded.height; ++y)
    for (int x = 0; x < shaded.width; ++x)
      shaded.pixels.push_back({uint8_t(x * 2 + y), uint8_t(255 - 5 * y), uint8_t((x * y) & 0xFF)});
  issue.pictures[11] = {JpegPicture, shaded};
  issue.articles[1].placements = {{40, 100, 11}, {300, 900, 7}};
  issue.articles[13].text = textLines({"The fire", "", "burns below."});
  return issue;
}

std::vector<std::string> filesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The native run: the original archive (and the module, where the edition has music).
ViewerResult runNatively(const std::string& archive, const std::string& module, const ScriptRun& run,
                         const std::string& folder) {
  fs::create_directories(folder);
  fs::copy_file(archive, folder + "/tkm02.dat");
  if (!module.empty()) fs::copy_file(module, folder + "/tk_theme.xm");
  ViewerRun viewer;
  viewer.folder = folder;
  viewer.script = readFile(scriptPath(run.script));
  if (*run.args) viewer.args = {run.args};
  return runViewer(viewer);
}

class BrowserViewer : public testing::TestWithParam<bool> {};

TEST_P(BrowserViewer, RunsEveryScriptAsTheNativeViewerDoes) {
  const bool demo = GetParam();
  TestFolder place;
  std::string archive = DEMO_DIR "/tkm02.dat", module = DEMO_DIR "/tk_theme.xm";
  if (!demo) {
    writeIssue(place.path, browserIssue());
    archive = place.file("tkm02.dat");
    module.clear();
  }
  const std::string edition = place.file("web");
  const ToolResult html = runTkmtool("html '" + archive + "' '" + edition + "'");
  ASSERT_EQ(html.status, 0) << html.output;
  ASSERT_TRUE(fs::exists(edition + "/viewer.html")) << html.output;
  // The edition offers the archive as it is.
  EXPECT_EQ(readFile(edition + "/original/tkm02.dat"), readFile(archive));

  for (const ScriptRun& run : Runs) {
    const std::string name = std::string(run.script) + (*run.args ? std::string("-") + (run.args + 1) : "");
    SCOPED_TRACE(name);
    const std::string out = place.file("browser-" + name);
    const ToolResult browser =
        runCommand("node " SOURCE_DIR "/tests/browser-support/run_viewer.js chromium '" + edition + "' '" + out +
                   "' --args '" + run.args + "' '" + scriptPath(run.script) + "' 2>&1");
    ASSERT_EQ(browser.status, 0) << browser.output;
    const std::string got = out + "/" + run.script;
    const std::string nativeFolder = place.file("native-" + name);
    const ViewerResult native = runNatively(archive, module, run, nativeFolder);
    ASSERT_FALSE(native.timedOut);

    EXPECT_EQ(readFile(got + "/status"), std::to_string(native.status));
    EXPECT_EQ(readFile(got + "/stdout"), native.out);

    std::istringstream captures(readFile(got + "/captures.txt"));
    int compared = 0;
    for (std::string frame, capture; captures >> frame >> capture; ++compared) {
      const Capture mine = readCapture(got + "/captures/" + capture);
      const Capture theirs = readCapture(nativeFolder + "/" + capture);
      ASSERT_TRUE(theirs.ok) << capture;
      ASSERT_TRUE(mine.ok) << capture;
      EXPECT_EQ(differentPixels(mine, theirs), 0) << capture << " at frame " << frame;
    }
    EXPECT_GT(compared, 0);

    // What the program wrote beside the archive: the export.
    std::vector<std::string> written;
    for (const std::string& file : filesOf(nativeFolder))
      if (file != "tkm02.dat" && file != "tk_theme.xm" && file != "script.txt" &&
          file.find(".png") == std::string::npos)
        written.push_back(file);
    EXPECT_EQ(filesOf(got + "/files"), written);
    for (const std::string& file : written)
      EXPECT_EQ(readFile(got + "/files/" + file), readFile(nativeFolder + "/" + file)) << file;
    if (std::string(run.script) == "export") { EXPECT_FALSE(written.empty()); }

    std::istringstream requests(readFile(got + "/requests"));
    const std::string inside = "file://" + fs::canonical(edition).string() + "/";
    for (std::string url; std::getline(requests, url);)
      EXPECT_TRUE(url.empty() || url.rfind(inside, 0) == 0 || url.rfind("data:", 0) == 0) << url;
  }
}

std::vector<std::vector<std::string>> records(const std::string& output) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (!fields.empty()) lines.push_back(fields);
  }
  return lines;
}

// The first article of the demo issue exported natively, as the drives reach it.
std::string nativeFirstExport() {
  TestFolder native;
  fs::copy_file(DEMO_DIR "/tkm02.dat", native.file("tkm02.dat"));
  ViewerRun run;
  run.folder = native.path;
  run.script =
      "at 20 mouse 0 0\nat 30 key down Enter\nat 31 key up Enter\nat 34 mouse 320 270\n"
      "at 50 key down Enter\nat 51 key up Enter\nat 70 key down F2\nat 71 key up F2\nat 80 quit\n";
  if (runViewer(run).status != 0) return {};
  return readFile(native.file("WELCOME.TXT"));
}

TEST(BrowserViewerRealTime, TakesKeysPlaysMusicAndDownloadsWhatTheNativeViewerWrites) {
  TestFolder place;
  const std::string edition = place.file("web"), downloads = place.file("downloads");
  ASSERT_EQ(runTkmtool("html '" DEMO_DIR "/tkm02.dat' '" + edition + "'").status, 0);
  fs::create_directories(downloads);
  const ToolResult drive = runCommand("node " SOURCE_DIR "/tests/browser-support/drive_viewer.js chromium '" + edition +
                                      "' '" + downloads + "'");
  ASSERT_EQ(drive.status, 0) << drive.output;
  const std::vector<std::vector<std::string>> expected = {
      {"scale", "2"},  // 1400x1050 holds the page twice, not three times
      {"music", "silent", "playing"},
      {"status", "article exported: WELCOME.TXT (downloaded)"},
      {"status", "screenshot tarnwick-0001.png"},
      {"held", "1", "0"},
      {"download", "WELCOME.TXT"},
      {"download", "tarnwick-0001.png"},
  };
  EXPECT_EQ(records(drive.output), expected) << drive.output;

  const std::string exported = nativeFirstExport();
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(readFile(downloads + "/WELCOME.TXT"), exported);
  EXPECT_TRUE(readCapture(downloads + "/tarnwick-0001.png").ok);
}

// What the page does with what the program's start cannot take: the desktop's --help and
// --version, a script too long for an address (handed over as window.tarnwickScript), a script
// over the program's bound and one with a bad line (their end in tarnwickRun, with stderr).
TEST(BrowserViewerPage, AnswersAsTheDesktopProgramAndEndsEveryRunInTarnwickRun) {
  TestFolder place;
  const std::string edition = place.file("web");
  ASSERT_EQ(runTkmtool("html '" DEMO_DIR "/tkm02.dat' '" + edition + "'").status, 0);
  struct Case {
    const char* name;
    std::string script;
    const char* args;
  };
  const std::string longComment = "# " + std::string(3u << 20, 'x') + "\n";
  const Case cases[] = {
      {"help", "at 10 quit\n", "--help"},
      {"version", "at 10 quit\n", "--version"},
      {"long", longComment + "at 30 capture long.png\nat 31 quit\n", ""},
      {"overlong", std::string((16u << 20) + 1, '#'), ""},
      {"badline", "at 10 fly away\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scriptFile = place.file(std::string(c.name) + ".script");
    std::ofstream(scriptFile, std::ios::binary) << c.script;
    const std::string out = place.file(std::string("browser-") + c.name);
    const ToolResult browser = runCommand("node " SOURCE_DIR "/tests/browser-support/run_viewer.js chromium '" +
                                          edition + "' '" + out + "' --args '" + c.args + "' '" + scriptFile + "' 2>&1");
    ASSERT_EQ(browser.status, 0) << browser.output;
    const std::string got = out + "/" + c.name;

    const std::string folder = place.file(std::string("native-") + c.name);
    fs::create_directories(folder);
    fs::copy_file(DEMO_DIR "/tkm02.dat", folder + "/tkm02.dat");
    fs::copy_file(DEMO_DIR "/tk_theme.xm", folder + "/tk_theme.xm");
    ViewerRun run;
    run.folder = folder;
    run.environment = {{"TARNWICK_SCRIPT", scriptFile}};
    if (*c.args) run.args = {c.args};
    const ViewerResult native = runViewer(run);
    EXPECT_EQ(readFile(got + "/status"), std::to_string(native.status));
    EXPECT_EQ(readFile(got + "/stdout"), native.out);
    EXPECT_EQ(readFile(got + "/error"), "");
    // The script's name is the page's own.
    std::string stderrText = native.err;
    if (const size_t at = stderrText.find(scriptFile); at != std::string::npos)
      stderrText.replace(at, scriptFile.size(), "/script");
    EXPECT_EQ(readFile(got + "/stderr"), stderrText);
  }
  const Capture handed = readCapture(place.file("browser-long/long/captures/long.png"));
  const Capture native = readCapture(place.file("native-long/long.png"));
  ASSERT_TRUE(handed.ok && native.ok);
  EXPECT_EQ(handed.pixels, native.pixels);
}

// The native capture of a moment link, through tkmtool moment's script.
Capture nativeMoment(const std::string& link, const std::string& folder) {
  fs::create_directories(folder);
  fs::copy_file(DEMO_DIR "/tkm02.dat", folder + "/tkm02.dat");
  const ToolResult script = runTkmtool("moment '" + link + "' --script '" + folder + "/moment.script'");
  EXPECT_EQ(script.status, 0) << script.output;
  ViewerRun run;
  run.folder = folder;
  run.script = readFile(folder + "/moment.script");
  EXPECT_EQ(runViewer(run).status, 0);
  return readCapture(folder + "/moment.png");
}

TEST(BrowserViewerMoments, RebuildTheFrameInTheBrowserAndNativelyAndRefuseBadLinks) {
  TestFolder place;
  const std::string edition = place.file("web"), out = place.file("out");
  ASSERT_EQ(runTkmtool("html '" DEMO_DIR "/tkm02.dat' '" + edition + "'").status, 0);
  fs::create_directories(out);
  const ToolResult drive =
      runCommand("node " SOURCE_DIR "/tests/browser-support/moment_viewer.js chromium '" + edition + "' '" + out + "'");
  ASSERT_EQ(drive.status, 0) << drive.output;
  const auto lines = records(drive.output);

  // Each session: the same frame after the reload, and natively; the music where the module is at
  // that retrace (it starts with the program, at 60 retraces a second), give or take the moments
  // the test takes.
  int sessions = 0;
  for (const auto& r : lines) {
    if (r[0] != "session") continue;
    ++sessions;
    SCOPED_TRACE(r[1]);
    ASSERT_EQ(r.size(), 6u) << drive.output;
    EXPECT_EQ(r[2], "SAME");
    EXPECT_EQ(r[3], r[4]);
    EXPECT_NEAR(std::stod(r[5]), std::stod(r[3]) / 60, 1.0) << drive.output;
    const Capture browser = readCapture(out + "/" + r[1] + "-before.png");
    const Capture native = nativeMoment(readFile(out + "/" + r[1] + "-link.txt"), place.file("native-" + r[1]));
    ASSERT_TRUE(browser.ok && native.ok);
    EXPECT_EQ(differentPixels(browser, native), 0);
  }
  EXPECT_EQ(sessions, 2);

  // Every article page: the reader at that article, the line asked first (or the last line the
  // band can put first); the article no section lists has no link and says so.
  int articles = 0;
  for (const auto& r : lines) {
    if (r[0] != "article") continue;
    ++articles;
    SCOPED_TRACE(r[1]);
    const int number = std::stoi(r[1].substr(8, 2)), lineCount = std::stoi(r[2]), line = std::stoi(r[3]);
    if (number == 22) {
      EXPECT_EQ(r[4], "none");
      EXPECT_NE(readFile(edition + "/" + r[1]).find("The viewer cannot open this article"), std::string::npos);
      continue;
    }
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[4], "3");  // the reader
    EXPECT_EQ(std::stoi(r[5]), number);
    EXPECT_EQ(std::stoi(r[6]), std::min(line - 1, std::max(0, lineCount - 24)));
  }
  EXPECT_EQ(articles, 32);

  // The S hint: the options dialog over that article, natively the same frame.
  const std::vector<std::string> options = {"options", "article-24.html", "3", "24"};
  EXPECT_NE(std::find(lines.begin(), lines.end(), options), lines.end()) << drive.output;
  const Capture dialog = readCapture(out + "/options-article-24.png");
  const Capture nativeDialog = nativeMoment(readFile(out + "/options-article-24.txt"), place.file("native-options"));
  ASSERT_TRUE(dialog.ok && nativeDialog.ok);
  EXPECT_EQ(differentPixels(dialog, nativeDialog), 0);

  const std::string menu = "; the viewer starts at the menu.";
  const std::vector<std::vector<std::string>> bad = {
      {"bad", "damaged", "1", "This moment link is damaged (not URL-safe base64)" + menu},
      {"bad", "truncated", "1", "This moment link is damaged (its compressed data is broken)" + menu},
      {"bad", "oversized", "1", "This moment link is longer than a moment may be (524288 characters)" + menu},
      {"bad", "foreign", "1", "This moment link is damaged (it is not a moment of this viewer)" + menu},
      {"bad", "garbage-event", "1", "This moment link is damaged (an event of no known kind)" + menu},
      {"ended", "escape", "0"},
  };
  for (const auto& b : bad) EXPECT_NE(std::find(lines.begin(), lines.end(), b), lines.end()) << b[1] << "\n" << drive.output;
  bool otherArchive = false;
  for (const auto& r : lines)
    otherArchive |= r.size() == 4 && r[1] == "another-archive" && r[2] == "1" &&
                    r[3].rfind("This moment was made on another issue (archive SHA-256 ", 0) == 0;
  EXPECT_TRUE(otherArchive) << drive.output;
}

// The visitors' drive (tests/browser-support/visit_viewer.js): frame sizes per viewport, phones by
// touch, the keyboard alone, the mouse and the wheel, the screen as text, sound, every failure.
TEST(BrowserViewerVisitors, ServePhonesKeyboardsMiceAndScreenReadersAndSayEveryFailure) {
  TestFolder place;
  const std::string edition = place.file("web"), work = place.file("work");
  ASSERT_EQ(runTkmtool("html '" DEMO_DIR "/tkm02.dat' '" + edition + "'").status, 0);
  fs::create_directories(work);
  const ToolResult visit = runCommand("node " SOURCE_DIR "/tests/browser-support/visit_viewer.js chromium '" + edition +
                                      "' '" + work + "' 2>&1");
  ASSERT_EQ(visit.status, 0) << visit.output;
  const char* both = "Start again+Back to the pages";
  // Device pixels: whole multiples where they fill at least three quarters of the room, else the
  // room filled sharply (phones always); the touch keys take a strip beside or below the frame, on
  // phones only, and the help tells of touch there and of keys elsewhere.
  struct Viewport {
    const char* name;
    const char* device;
    const char* fill;
    bool phone;
  };
  const Viewport viewports[] = {
      {"phone-390x844", "1170x878", "sharp", true},    {"phone-844x390", "1560x1170", "sharp", true},
      {"phone-320x568", "640x480", "whole", true},     {"desktop-1920x969", "1280x960", "whole", false},
      {"desktop-1366x657", "876x657", "sharp", false}, {"desktop-1536x730-125", "1216x912", "sharp", false},
      {"desktop-700x500", "640x480", "whole", false},  {"zoom200-1920x969", "1280x960", "whole", false},
  };
  std::vector<std::vector<std::string>> expected;
  for (const Viewport& v : viewports) {
    expected.push_back({"frame", v.name, v.device, v.fill, "inside", "noscroll"});
    if (v.phone) {
      expected.push_back({"keys", v.name, "10", "all-44", "clear", "inside"});
      expected.push_back({"help", v.name, "touch", "touch-help"});
    } else {
      expected.push_back({"keys", v.name, "0"});
      expected.push_back({"help", v.name, "keys", "key-help"});
    }
  }
  const std::vector<std::vector<std::string>> afterViewports = {
      {"no-fullscreen", "not-offered", "home-screen-said"},
      {"presented", "intro menu", "advancing"},
      {"touch", "tap on ARTICLES", "list"},
      {"touch", "Enter key", "reader"},
      {"touch", "swipe up scrolls", "moved"},
      {"touch", "swipe down scrolls back", "moved"},
      {"touch", "Page Down", "moved"},
      {"touch", "F2", "article exported: WELCOME.TXT (downloaded)"},
      {"touch", "S", "options", "SCROLL SPEED"},
      {"touch", "Enter twice", "reader"},
      {"touch", "Esc key", "list"},
      {"touch", "long press", "list"},
      {"touch", "two-finger tap", "menu"},
      {"download", "WELCOME.TXT"},
      {"tab", "screen > Pages > The issue (tkm02.dat) > mute > volume > fullscreen > moment-link > (page)"},
      {"shift-tab", "moment-link > fullscreen > volume > mute > The issue (tkm02.dat) > Pages > screen"},
      {"bar-key", "kept"},
      {"mouse", "first click on ARTICLES", "list"},
      {"focus", "screen"},
      {"described", "Tarnwick viewer: reading WELCOME TO ISSUE #02", "Reading WELCOME TO ISSUE #02. WELCOME TO"},
      {"layer", "25", "as-told"},
      {"select", "the line", "screen"},
      {"wheel", "moved"},
      {"escape", "list"},
      {"end", "shown", "plain", "The viewer has ended.", "", both},
      {"music", "mute remembered", "muted", "\u266A Sound off"},
      {"music", "playing", "\u266A Sound on"},
      {"music", "hidden", "paused"},
      {"music", "after freeze and resume", "playing", "\u266A Sound on"},
      {"failure", "no-viewer-js", "shown", "failure", "The viewer could not start.",
       "viewer.js, the viewer itself, is missing or could not be read.", both, "in-time"},
      {"failure", "no-issue", "shown", "failure", "This page holds no issue.",
       "viewer-issue.js, the issue for the viewer, is missing.", both, "in-time"},
      {"failure", "damaged-issue-script", "shown", "failure", "The issue in this page is damaged.",
       "viewer-issue.js holds no issue the viewer can read.", both, "in-time"},
      {"failure", "refused-archive", "shown", "failure", "The viewer stopped with a failure (status 1).",
       "tkm02.dat: intro: 921654 bytes at offset 0 of the intro block (position 39356) run past the end of the file "
       "(739670 bytes)",
       both, "in-time"},
      {"failure", "no-music", "said", "no-control"},
      {"failure", "no-javascript", "notice", "no-controls"},
  };
  expected.insert(expected.end(), afterViewports.begin(), afterViewports.end());
  EXPECT_EQ(records(visit.output), expected) << visit.output;

  // The touch key's F2 gives the native export, and the text layer's lines are the export's lines
  // at the top of the article.
  const std::string exported = nativeFirstExport();
  EXPECT_EQ(readFile(work + "/downloads/WELCOME.TXT"), exported);
  std::istringstream exportLines(exported), bandLines(readFile(work + "/band-lines.txt"));
  int compared = 0;
  for (std::string band, line; std::getline(bandLines, band) && std::getline(exportLines, line); ++compared) {
    line = line.substr(0, line.find_last_not_of(std::string(" \r\0", 3)) + 1);
    EXPECT_EQ(band, shownText({reinterpret_cast<const uint8_t*>(line.data()), line.size()})) << "row " << compared;
  }
  EXPECT_EQ(compared, 25);
}

INSTANTIATE_TEST_SUITE_P(Archives, BrowserViewer, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("DemoIssue") : std::string("TestIssue");
                         });

}  // namespace
