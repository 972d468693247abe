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
#include "reader/reader.h"
#include "shell/screens.h"
#include "ratio_reporter.h"
#include "support/test_issue.h"

namespace {

constexpr int DenseArticle = 3;
constexpr int LongArticle = 4;
constexpr int DemoArticle = 5;
constexpr int LongArticleLines = LineAreaBytes / TextLineBytes;  // 3846

std::vector<uint8_t> Surface(2 * PageStride);
std::vector<Rgb565> Background(ScreenBufferBytes / 2, 0x1082);
std::vector<Rgb565> Pointer(16 * 16, 0xFFFF);
std::vector<Rgb565> Illustration(200 * 120, 0x7BEF);
std::vector<uint8_t> Glyphs(FontBlockBytes);
std::vector<uint8_t> DenseLines, LongLines, DemoLines;
int32_t DemoPosition = -1;  // where the demo's densest screen starts; -1 without the demo issue
std::vector<uint8_t> Export(ScreenBufferBytes);
std::vector<uint16_t> Heat(ScreenBufferBytes / 2);
std::vector<Rgb565> FirePixels(ScreenBufferBytes / 2);

// The system's 8x16 console font, as the demo issue has it.
void loadFont() {
  const std::vector<uint8_t> font = consoleFont();
  std::copy(font.begin(), font.end(), Glyphs.begin());
}

// Every line full: 79 visible characters with a colour change every 20 columns.
std::vector<uint8_t> makeLines(int count) {
  std::vector<uint8_t> lines(size_t(count) * TextLineBytes, ' ');
  const char colours[] = "WYRG";
  for (int n = 0; n < count; ++n) {
    uint8_t* line = &lines[size_t(n) * TextLineBytes];
    int at = 0;
    for (int column = 0; column < 80 && at < TextLineBytes; ++column) {
      if (column % 20 == 0 && at + 3 < TextLineBytes) {
        line[at++] = 8;
        line[at++] = 2;
        line[at++] = uint8_t(colours[(n + column / 20) % 4]);
      }
      line[at++] = uint8_t('!' + (n * 7 + column) % 90);
    }
  }
  return lines;
}

void prepareReader() {
  DisplayState.drawBase = Surface.data();
  loadFont();
  Font = Glyphs.data();
  initColourTable();
  ReaderBackground = Background.data();
  for (size_t i = 0; i < Pointer.size(); i += 3) Pointer[i] = ColourKey;
  PictureTable[PointerPicture] = {16, 16, Pointer.data()};
  PictureTable[100] = {200, 120, Illustration.data()};

  DenseLines = makeLines(60);
  LongLines = makeLines(LongArticleLines);
  for (int article : {DenseArticle, int(FireArticle)}) {
    Article& a = Articles[article];
    a.lines = DenseLines.data();
    a.lineCount = 60;
    // Four pictures standing in the band, two of them reaching past its edges.
    a.placementCount = 4;
    a.placements[0] = {20, 0, 100};
    a.placements[1] = {400, 100, 100};
    a.placements[2] = {40, 250, 100};
    a.placements[3] = {420, 330, 100};
  }
  Articles[LongArticle].lines = LongLines.data();
  Articles[LongArticle].lineCount = LongArticleLines;
  std::strcpy(reinterpret_cast<char*>(Articles[LongArticle].saveName), "BENCH.TXT");
  ExportBuffer = Export.data();

  FireHeat = Heat.data();
  FireImage = FirePixels.data();
  buildFirePalette();
  TextBand = {80, 462, 25};
  ScrollSettings = {8, 2};
  MouseState.x = 300;
  MouseState.y = 270;
}

// The glyphs a line shows: its first 80 positions that are neither blanks nor colour markups.
int shownGlyphs(const uint8_t* line) {
  int glyphs = 0;
  for (int i = 0, column = 0; i < TextLineBytes && column < 80; ++i, ++column) {
    if (line[i] == 8 && i + 2 < TextLineBytes && line[i + 1] == 2) i += 3;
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
    if (!expandBytes(member, text)) continue;
    const int lines = reflowText(text.data(), text.size(), area.data());
    if (lines > LineAreaLines) continue;
    for (int first = 0; first < lines; ++first) {
      int glyphs = 0;
      for (int line = first; line < std::min(lines, first + 25); ++line)
        glyphs += shownGlyphs(&area[size_t(line) * TextLineBytes]);
      if (glyphs <= most) continue;
      most = glyphs;
      DemoLines.assign(area.begin(), area.begin() + size_t(lines) * TextLineBytes);
      DemoPosition = ScrollSettings.step * first + 1;
    }
  }
  Articles[DemoArticle].lines = DemoLines.data();
  Articles[DemoArticle].lineCount = uint16_t(DemoLines.size() / TextLineBytes);
}

void Memcpy614400(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(Surface.data(), Background.data(), ScreenBytes);
    benchmark::ClobberMemory();
  }
}

void readerFrame(benchmark::State& state, uint16_t article, int32_t position) {
  CurrentArticle = article;
  ScrollPosition = position;
  FineCounter = 2;
  for (auto _ : state) {
    copyPicture(ReaderBackground, 0);
    drawArticleText(0);
    drawEmbeddedPictures(0);
    if (CurrentArticle == FireArticle) stepFire(0);
    drawMousePointer(0);
    benchmark::ClobberMemory();
  }
}
// Position 185 puts the fire in view: its rows 310 to 408.
void ReaderFrame(benchmark::State& state) { readerFrame(state, DenseArticle, 185); }
void ReaderFrameWithFire(benchmark::State& state) { readerFrame(state, FireArticle, 185); }
void DemoDensestScreen(benchmark::State& state) {
  if (DemoPosition < 0) return state.SkipWithError("the demo issue is not built");
  readerFrame(state, DemoArticle, DemoPosition);
}

// One export of 3846 lines into a file of the current directory (the benchmark runs in a
// temporary one).
void ExportLongArticle(benchmark::State& state) {
  CurrentArticle = LongArticle;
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
  prepareReader();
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
  for (const char* name : {"ReaderFrame", "ReaderFrameWithFire", "DemoDensestScreen"})
    std::printf("%s / memcpy of 614,400 bytes: %.2f (goal at most 3)\n", name,
                reporter.seconds[name] / reference);
  std::printf("ExportLongArticle (%d lines, %d bytes) / memcpy of 614,400 bytes: %.2f\n",
              LongArticleLines, LongArticleLines * TextLineBytes,
              reporter.seconds["ExportLongArticle"] / reference);
  return 0;
}
