// The web edition's frames against the viewer's own on archives the viewer starts on but shows
// badly: for each archive of a table, `tkmtool html` says what `tkmtool check` says and still
// writes the edition, and the menu, a contents list and an article page in headless Chromium
// (the link bar hidden) are the native headless viewer's captures of the same screens, pixel for
// pixel, but for the pointer and the falling particles, which a still page does not have.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

struct DamagedArchive {
  const char* name;
  std::function<void(TestIssue&)> damage;
  int section;  // the section whose list and first article are compared (from 0)
};

std::vector<DamagedArchive> damagedArchives() {
  return {
      {"picture 9 of the wrong size",
       [](TestIssue& issue) {
         issue.pictures[9] = {CompressedBmpPicture, flatImage(640, 381, {200, 40, 40})};
       },
       0},
      {"fewer than ten pictures",
       [](TestIssue& issue) {
         for (int p = 7; p <= 28; ++p) issue.pictures.erase(p);
       },
       0},
      {"no texts", [](TestIssue& issue) { issue.articles.clear(); }, 0},
      {"a section listing an article beyond the table", [](TestIssue& issue) { issue.articles.resize(19); }, 1},
      {"a placement naming a missing picture",
       [](TestIssue& issue) {
         issue.articles[0].placements = {{40, 20, 7}, {200, 30, 321}};
       },
       0},
  };
}

// The first article of a section, as the list opens on it.
int firstArticle(int section) {
  constexpr int SectionFirst[] = {0, 19, 23, 30};
  return SectionFirst[section];
}

std::string articlePage(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "article-%02d.html", number);
  return name;
}

// The pointer stands where no zone of the screen reacts to it: off the menu's entries, between
// the list's two scrolling zones, past the reader's text.
constexpr int PointerX = 630;
constexpr int MenuPointerY = 440, ListPointerY = 275, ReaderPointerY = 440;

std::string viewerScript(int section) {
  std::string script = "at 1 mouse 630 440\nat 5 capture menu.png\n";
  for (int s = 0; s < section; ++s)
    script +=
        "at " + std::to_string(20 + 12 * s) + " key down Down\nat " + std::to_string(22 + 12 * s) + " key up Down\n";
  script +=
      "at 60 key down Enter\nat 62 key up Enter\nat 61 mouse 630 275\nat 140 capture list.png\n"
      "at 150 key down Enter\nat 152 key up Enter\nat 151 mouse 630 440\nat 180 capture reader.png\nat 181 quit\n";
  return script;
}

bool isParticle(uint16_t p) {
  const int r = p >> 11, g = p >> 5 & 63, b = p & 31;
  return r == b && r >= 25 && r <= 28 && g >> 1 == r;  // the particles' light greys
}

// Pixels that differ, away from the pointer at (PointerX, pointerY) and the viewer's particles.
int differingPixels(const Capture& viewer, const Capture& page, int pointerY, int& compared) {
  int different = 0;
  compared = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool underPointer = x >= PointerX && y >= pointerY && y < pointerY + 16;
      if (underPointer || isParticle(viewer.at(x, y))) continue;
      ++compared;
      different += viewer.at(x, y) != page.at(x, y);
    }
  return different;
}

std::vector<std::string> warningLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (line.find(": warning: ") != std::string::npos) lines.push_back(line);
  return lines;
}

TEST(WebEditionFrames, DamagedArchivesLookAsInTheViewer) {
  for (const DamagedArchive& archive : damagedArchives()) {
    SCOPED_TRACE(archive.name);
    TestFolder folder;
    TestIssue issue = standardIssue();
    archive.damage(issue);
    writeIssue(folder.path, issue);
    const std::string path = folder.file("tkm02.dat");

    const ToolResult check = runTkmtool("check '" + path + "'");
    ASSERT_EQ(check.status, 0) << check.output;
    const ToolResult html = runTkmtool("html '" + path + "' '" + folder.file("web") + "'");
    ASSERT_EQ(html.status, 0) << html.output;
    for (const std::string& line : warningLines(check.output))
      EXPECT_NE(html.output.find(line), std::string::npos) << "html does not say: " << line;

    const ViewerResult viewer = runViewer({.folder = folder.path,
                                           .script = viewerScript(archive.section),
                                           .card = {},
                                           .args = {"/ns"},
                                           .environment = {}});
    ASSERT_EQ(viewer.status, 0) << viewer.err;

    const std::string list = "section-" + std::to_string(archive.section + 1) + ".html";
    const std::string article = articlePage(firstArticle(archive.section));
    const ToolResult shots =
        runCommand("node " SOURCE_DIR "/tests/browser-support/shoot_pages.js chromium '" + folder.file("web") + "' '" +
                   folder.path + "' 640x480 frame index.html " + list + " " + article + " 2>&1");
    ASSERT_EQ(shots.status, 0) << shots.output;

    const struct {
      const char* capture;
      std::string page;
      int pointerY;
    } screens[] = {{"menu.png", "index.html", MenuPointerY},
                   {"list.png", list, ListPointerY},
                   {"reader.png", article, ReaderPointerY}};
    for (const auto& screen : screens) {
      const Capture shown = readCapture(folder.file(screen.capture));
      const Capture page = readCapture(folder.file(screen.page + ".png"));
      ASSERT_TRUE(shown.ok && page.ok) << screen.capture;
      int compared = 0;
      const int different = differingPixels(shown, page, screen.pointerY, compared);
      std::printf("[ figures  ] %s, %s: %d of %d pixels differ\n", archive.name, screen.page.c_str(), different,
                  compared);
      EXPECT_EQ(different, 0) << screen.page;
    }
  }
}

}  // namespace
