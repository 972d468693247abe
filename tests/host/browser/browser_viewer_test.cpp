// The viewer compiled for the browser, in headless Chromium, against the native one. The browser
// build's deterministic mode (viewer.html#script=) runs the scripts of tests/host/browser/scripts
// (menu, every list, a long read, both options dialogs and the shrinked band, the fire, F2) in
// the web edition of the demo issue and of an issue the test builds; every capture must be the
// native headless capture pixel for pixel, every file the program wrote the same bytes, and the
// exit status and standard output the same. The page asks for nothing outside its folder. And in
// real time, driven by key events as a reader's: the page's scale, the music from the first key
// on, F2's download (the native export's bytes), F12's, and the keys released when focus goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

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
      int different = 0;
      for (size_t i = 0; i < mine.pixels.size(); ++i) different += mine.pixels[i] != theirs.pixels[i];
      EXPECT_EQ(different, 0) << capture << " at frame " << frame;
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

  // The first article exported natively, the same way.
  TestFolder native;
  fs::copy_file(DEMO_DIR "/tkm02.dat", native.file("tkm02.dat"));
  ViewerRun run;
  run.folder = native.path;
  run.script =
      "at 20 mouse 0 0\nat 30 key down Enter\nat 31 key up Enter\nat 34 mouse 320 270\n"
      "at 50 key down Enter\nat 51 key up Enter\nat 70 key down F2\nat 71 key up F2\nat 80 quit\n";
  ASSERT_EQ(runViewer(run).status, 0);
  const std::string exported = readFile(native.file("WELCOME.TXT"));
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(readFile(downloads + "/WELCOME.TXT"), exported);
  EXPECT_TRUE(readCapture(downloads + "/tarnwick-0001.png").ok);
}

INSTANTIATE_TEST_SUITE_P(Archives, BrowserViewer, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("DemoIssue") : std::string("TestIssue");
                         });

}  // namespace
