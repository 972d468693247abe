// Moments: how long the browser viewer takes to restore a moment 1, 10 and 60 minutes into a
// session of ordinary reading (the menu, the lists and the reader mixed: keys every few seconds,
// held arrows, page keys, the pointer dragged now and then), against a plain start of the same page
// in the same run, and how long each link is; an hour of the keys alone; the moment an article page
// links to.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "common/file_bytes.h"
#include "input/moment_record.h"
#include "shell/article_moment.h"
#include "shell/screens.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"
#include "web_edition/file_digest.h"
#include "web_edition/moment_link.h"

using namespace tarnwick;

namespace {

constexpr uint64_t Minute = 60 * 60;  // frames at 60 Hz

struct Session {
  Moment& m;
  bool pointer = true;  // the pointer dragged now and then, or the keys alone
  uint64_t at = 60;
  uint32_t random = 12345;

  int next(int below) {
    random = random * 1103515245 + 12345;
    return int((random >> 16) % uint32_t(below));
  }
  void key(uint8_t make, uint64_t held = 3) {
    m.events.push_back({.frame = at, .input = MomentInput::KeyDown, .make = make});
    m.events.push_back({.frame = at + held, .input = MomentInput::KeyUp, .make = make});
    at += held + 30 + uint64_t(next(60));
  }
  // A drag of the pointer inside the reader's band: a position a frame for a second.
  void drag() {
    int x = 100 + next(400), y = 150 + next(200);
    for (int i = 0; i < 60; ++i, ++at)
      m.events.push_back({.frame = at, .input = MomentInput::Pointer, .x = x += next(5) - 2, .y = y += next(5) - 2});
    at += 30;
  }
  // Menu to a section, its list to a row, a read of about a minute, back to the menu.
  void visit() {
    const int section = next(SectionCount), row = next(2);
    for (int i = 0; i < section; ++i) key(0x50);
    key(0x1C);
    for (int i = 0; i < row; ++i) key(0x50);
    key(0x1C);
    for (int i = 0; i < 8; ++i) {
      key(0x50, 60 + uint64_t(next(120)));  // a held arrow: the text glides
      if (next(3) == 0) key(0x51);
      if (pointer && next(4) == 0) drag();
      at += 120;
    }
    key(0x01);
    key(0x01);
    for (int i = 0; i < section; ++i) key(0x48);
  }
};

Moment session(uint64_t frames, const std::array<uint8_t, 32>& digest, bool pointer = true) {
  Moment m;
  m.archiveSha256 = digest;
  Session s{m, pointer};
  while (s.at < frames) s.visit();
  while (!m.events.empty() && m.events.back().frame > frames) m.events.pop_back();
  m.frame = frames;
  return m;
}

}  // namespace

int main() {
  TestFolder place;
  const std::string edition = place.file("web");
  const ToolResult html = runCommand(std::string(TKMTOOL_BIN) + " html '" DEMO_DIR "/tkm02.dat' '" + edition + "' 2>&1");
  ArchiveImage archive;
  std::string error, hex;
  std::array<uint8_t, 32> digest{};
  if (html.status != 0 || !readArchiveImage(ArchiveSource{DEMO_DIR "/tkm02.dat", {}}, archive, error) ||
      !fileDigest(DEMO_DIR "/tkm02.dat", archive.usedBytes, hex, error) || !readMomentDigestHex(hex, digest)) {
    std::fprintf(stderr, "moment_bench: no web edition of the demo issue: %s%s\n", html.output.c_str(), error.c_str());
    return 1;
  }
  setSectionTable();
  struct Run {
    std::string label;
    Moment moment;
  };
  std::vector<Run> runs;
  for (uint64_t minutes : {1, 10, 60}) runs.push_back({std::to_string(minutes) + "min", session(minutes * Minute, digest)});
  runs.push_back({"60keys", session(60 * Minute, digest, false)});
  Moment article;
  article.archiveSha256 = digest;
  articleMoment({.article = 24, .line = 20, .lineCount = 37}, article);
  runs.push_back({"article", article});

  std::string arguments = " plain=" + place.file("plain");
  writeFileBytes(place.file("plain"), std::vector<uint8_t>{'#'}, error);
  std::vector<size_t> lengths;
  for (const Run& run : runs) {
    const std::string fragment = "#moment=" + momentLinkValue(run.moment);
    lengths.push_back(fragment.size());
    writeFileBytes(place.file(run.label), std::vector<uint8_t>(fragment.begin(), fragment.end()), error);
    arguments += " " + run.label + "=" + place.file(run.label);
  }
  // Twice over, the better of the two, so that a cold cache counts for neither.
  const ToolResult timed = runCommand("node " SOURCE_DIR "/bench/moment_restore.js chromium '" + edition + "'" +
                                      arguments + arguments + " 2>&1");
  if (timed.status != 0) {
    std::fprintf(stderr, "moment_bench: %s\n", timed.output.c_str());
    return 1;
  }
  std::map<std::string, double> best;
  char label[64];
  double ms;
  unsigned long frame;
  for (const char* line = timed.output.c_str(); std::sscanf(line, "%63s %lf %lu", label, &ms, &frame) == 3;) {
    if (!best.count(label) || ms < best[label]) best[label] = ms;
    line = std::strchr(line, '\n');
    if (!line) break;
    ++line;
  }
  const double plain = best["plain"];
  std::printf("Restoring a moment in headless Chromium, against a plain start of the viewer (%.0f ms):\n", plain);
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    std::printf("  %-8s %7llu frames %6zu events  link %6zu characters  restored in %6.0f ms = %5.2fx a plain start\n",
                run.label.c_str(), (unsigned long long)run.moment.frame, run.moment.events.size(), lengths[i],
                best[run.label], best[run.label] / plain);
  }
  return 0;
}
