// The cost of one reader frame in the full band (background copy, a dense screen of coloured text,
// pictures, pointer; once more with the fire of its article; once on the densest screen of the
// demo issue's text) and of one export of the longest article the line area holds, printed as
// ratios to one 614,400-byte memcpy measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "archive/codec.h"
#include "archive/content.h"
#include "display/display.h"
#include "display/effects.h"
#include "input/input.h"
#include "ratio_reporter.h"
#include "reader/colour_markup.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "support/busy_screens.h"
#include "support/test_issue.h"

using namespace tarnwick;

namespace {

constexpr int LongArticle = 4;
constexpr int DemoArticle = 5;
constexpr int LongArticleLines = LineAreaBytes / TextLineBytes;  // 3846

std::vector<uint8_t> LongLines, DemoLines;
int32_t DemoPosition = -1;  // where the demo's densest screen starts; -1 without the demo issue
std::vector<uint8_t> Export(ScreenBufferBytes);

void prepareLongArticle() {
  LongLines = busyLines(LongArticleLines);
  ContentState.Articles[LongArticle].lines = LongLines.data();
  ContentState.Articles[LongArticle].lineCount = LongArticleLines;
  std::strcpy(reinterpret_cast<char*>(ContentState.Articles[LongArticle].saveName), "BENCH.TXT");
  ReaderState.ExportBuffer = Export.data();
}

// The glyphs a line shows: its first 80 positions that are neither blanks nor colour markups.
int shownGlyphs(const uint8_t* line) {
  int glyphs = 0;
  for (int i = 0, column = 0; i < TextLineBytes && column < 80; ++i, ++column) {
    if (isColourMarkup(line, size_t(i), TextLineBytes)) i += MarkupBytes;
    if (i < TextLineBytes && line[i] != ' ') ++glyphs;
  }
  return glyphs;
}

// Of every text of the demo issue, the full band of 25 lines that shows the most glyphs.
void loadDemoDensestScreen() {
  std::ifstream file(std::string(DEMO_DIR) + "/tkm02.dat", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ArchiveImage archive;
  std::string error;
  if (!file || !readArchiveImage(bytes, archive, error)) return;
  std::vector<uint8_t> area(LineAreaBytes), text;
  int most = -1;
  for (const std::vector<uint8_t>& member : archive.texts) {
    if (expandBytes(member, text) != CodecResult::Done) continue;
    const int lines = reflowText(text.data(), text.size(), area.data());
    if (lines > LineAreaLines) continue;
    for (int first = 0; first < lines; ++first) {
      int glyphs = 0;
      for (int line = first; line < std::min(lines, first + 25); ++line)
        glyphs += shownGlyphs(&area[size_t(line) * TextLineBytes]);
      if (glyphs <= most) continue;
      most = glyphs;
      DemoLines.assign(area.begin(), area.begin() + size_t(lines) * TextLineBytes);
      DemoPosition = ReaderBandState.ScrollSettings.step * first + 1;
    }
  }
  ContentState.Articles[DemoArticle].lines = DemoLines.data();
  ContentState.Articles[DemoArticle].lineCount = uint16_t(DemoLines.size() / TextLineBytes);
}

BusyScreens* Screens;

void Memcpy614400(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(Screens->surface.data(), ReaderBandState.ReaderBackground, ScreenBytes);
    benchmark::ClobberMemory();
  }
}

void readerFrame(benchmark::State& state, uint16_t article, int32_t position) {
  ReaderState.CurrentArticle = article;
  ReaderState.ScrollPosition = position;
  ReaderState.FineCounter = 2;
  for (auto _ : state) {
    drawBusyReaderFrame(0);
    benchmark::ClobberMemory();
  }
}
void ReaderFrame(benchmark::State& state) { readerFrame(state, BusyArticle, BusyPosition); }
void ReaderFrameWithFire(benchmark::State& state) { readerFrame(state, FireArticle, BusyPosition); }
void DemoDensestScreen(benchmark::State& state) {
  if (DemoPosition < 0) return state.SkipWithError("the demo issue is not built");
  readerFrame(state, DemoArticle, DemoPosition);
}

// One export of 3846 lines into a file of the current directory (the benchmark runs in a
// temporary one).
void ExportLongArticle(benchmark::State& state) {
  ReaderState.CurrentArticle = LongArticle;
  for (auto _ : state) {
    exportArticle();
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(Memcpy614400);
BENCHMARK(ReaderFrame);
BENCHMARK(ReaderFrameWithFire);
BENCHMARK(DemoDensestScreen);
BENCHMARK(ExportLongArticle);

int main(int argc, char** argv) {
  BusyScreens screens;
  Screens = &screens;
  screens.prepareReader();
  prepareLongArticle();
  loadDemoDensestScreen();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::string folder = (std::filesystem::temp_directory_path() / "reader-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  std::filesystem::current_path(folder);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  double reference = reporter.seconds["Memcpy614400"];
  if (reference <= 0) return 0;
  const std::pair<const char*, const char*> frames[] = {
      {"ReaderFrame", "3"}, {"ReaderFrameWithFire", "3.5"}, {"DemoDensestScreen", "3"}};
  for (auto [name, goal] : frames)
    std::printf("%s / memcpy of 614,400 bytes: %.2f (goal at most %s)\n", name, reporter.seconds[name] / reference,
                goal);
  std::printf("ExportLongArticle (%d lines, %d bytes) / memcpy of 614,400 bytes: %.2f\n", LongArticleLines,
              LongArticleLines * TextLineBytes, reporter.seconds["ExportLongArticle"] / reference);
  return 0;
}
