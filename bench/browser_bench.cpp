// The browser build against the native viewer on the same frames: the reader's busiest screen
// (every row of the full band full of coloured text, pictures, the pointer, gliding) and the fire,
// each run on the virtual clock as fast as it goes, natively (headless) and in headless Chromium
// (viewer.html#script=). Frames per second come from two runs of different lengths, so start-up
// and the page's loading drop out; printed with their ratio. Then the size the viewer adds to a
// web edition, and the share of a core the page takes in real time on the menu.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/content.h"
#include "support/busy_screens.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

constexpr int ShortRun = 600, LongRun = 6000;  // frames on the screen measured

// busyLines as an article's stored text.
std::string busyText() {
  const std::vector<uint8_t> lines = busyLines(BusyArticleLines);
  std::string text;
  for (size_t at = 0; at < lines.size(); at += TextLineBytes) {
    std::string line(lines.begin() + long(at), lines.begin() + long(at + TextLineBytes));
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\r\n";
  }
  return text;
}

TestIssue benchIssue() {
  TestIssue issue = standardIssue();
  for (int article : {BusyArticle, 13}) {
    issue.articles[article].text = busyText();
    issue.articles[article].placements = {{20, 40, 7}, {400, 200, 8}, {100, 500, 1}, {300, 700, 5}};
  }
  return issue;
}

std::string tap(int frame, const char* key) {
  return "at " + std::to_string(frame) + " key down " + key + "\nat " + std::to_string(frame + 1) + " key up " + key +
         "\n";
}

// Opens list row `row` of the first section, pages down `pages` times, holds Down (gliding)
// when `glide`, and quits `frames` frames later.
std::string script(int row, int pages, bool glide, int frames) {
  std::string text = "at 20 mouse 0 0\n" + tap(30, "Enter") + "at 40 mouse 320 270\n";
  int now = 40;
  for (int i = 0; i < row; ++i) text += tap(now += 14, "Down");
  now += 14;
  text += tap(now, "Enter") + "at " + std::to_string(now + 4) + " mouse 624 250\n";
  now += 4;
  for (int i = 0; i < pages; ++i) text += tap(now += 14, "PageDown");
  if (glide) text += "at " + std::to_string(now + 2) + " key down Down\n";
  return text + "at " + std::to_string(now + 2 + frames) + " quit\n";
}

double nativeSeconds(const std::string& archive, const std::string& text) {
  TestFolder folder;
  fs::copy_file(archive, folder.file("tkm02.dat"));
  const auto start = std::chrono::steady_clock::now();
  ViewerRun run;
  run.folder = folder.path;
  run.script = text;
  run.args = {"/ns"};
  const ViewerResult result = runViewer(run);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.status != 0) std::fprintf(stderr, "native run ended with %d: %s\n", result.status, result.err.c_str());
  return seconds;
}

double browserSeconds(const std::string& edition, const std::string& text) {
  TestFolder folder;
  const std::string path = folder.file("run.script");
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), file);
  std::fclose(file);
  const ToolResult run = runCommand("node " SOURCE_DIR "/tests/browser-support/run_viewer.js chromium '" + edition +
                                    "' '" + folder.path + "' --args /ns '" + path + "' 2>&1");
  if (run.status != 0) std::fprintf(stderr, "browser run failed: %s\n", run.output.c_str());
  return std::stod("0" + readFile(folder.file("run/milliseconds"))) / 1000;
}

void compare(const char* name, const std::string& archive, const std::string& edition, int row, int pages) {
  const std::string shortScript = script(row, pages, true, ShortRun), longScript = script(row, pages, true, LongRun);
  const double native =
      (LongRun - ShortRun) / (nativeSeconds(archive, longScript) - nativeSeconds(archive, shortScript));
  const double browser =
      (LongRun - ShortRun) / (browserSeconds(edition, longScript) - browserSeconds(edition, shortScript));
  std::printf("%-28s native %8.0f frames/s   browser %8.0f frames/s   browser frame time %.2fx native\n", name, native,
              browser, native / browser);
}

uintmax_t sizeOf(const fs::path& path) {
  std::error_code problem;
  const uintmax_t size = fs::file_size(path, problem);
  return problem ? 0 : size;
}

}  // namespace

int main() {
  TestFolder place;
  writeIssue(place.path, benchIssue());
  const std::string archive = place.file("tkm02.dat"), edition = place.file("web");
  const ToolResult html = runCommand(std::string(TKMTOOL_BIN) + " html '" + archive + "' '" + edition + "' 2>&1");
  if (html.status != 0 || !fs::exists(edition + "/viewer.html")) {
    std::fprintf(stderr, "browser_bench: no web edition with the browser viewer: %s\n", html.output.c_str());
    return 1;
  }
  std::printf("On the virtual clock, as fast as each goes (frames on the screen measured: %d - %d):\n", LongRun,
              ShortRun);
  compare("reader, busiest full band", archive, edition, BusyArticle, 0);
  compare("fire article, fire in view", archive, edition, 13, 1);

  // The demo issue's edition: what the viewer adds to it.
  const std::string demo = place.file("demo-web");
  runCommand(std::string(TKMTOOL_BIN) + " html '" DEMO_DIR "/tkm02.dat' '" + demo + "' 2>&1");
  uintmax_t added = 0;
  std::printf("The viewer in the demo issue's web edition:");
  for (const char* name : {"viewer.html", "viewer.js", "viewer-issue.js"}) {
    std::printf(" %s %ju,", name, sizeOf(fs::path(demo) / name));
    added += sizeOf(fs::path(demo) / name);
  }
  uintmax_t whole = 0;
  for (const auto& entry : fs::recursive_directory_iterator(demo))
    if (entry.is_regular_file()) whole += entry.file_size();
  std::printf(" in all %ju bytes of the edition's %ju\n", added, whole);
  std::fputs(runCommand("node " SOURCE_DIR "/bench/browser_menu_cpu.js chromium '" + demo + "' 2>&1").output.c_str(),
             stdout);
  return 0;
}
