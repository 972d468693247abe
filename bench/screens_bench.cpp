// The cost of one main-menu frame and one contents-list frame (background copy, list, particles,
// highlight, pointer), printed as ratios to one 614,400-byte memcpy measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive/content.h"
#include "display/display.h"
#include "display/effects.h"
#include "input/input.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "ratio_reporter.h"
#include "support/test_issue.h"

namespace {

std::vector<uint8_t> Surface(2 * PageStride);
std::vector<Rgb565> Background(ScreenBufferBytes / 2, 0x4208);
std::vector<Rgb565> DarkBackground(ScreenBufferBytes / 2, 0x1082);
std::vector<Rgb565> Sprite(160 * 40, 0x7BEF);
std::vector<Rgb565> Pointer(16 * 16, 0xFFFF);
std::vector<uint8_t> Glyphs(FontBlockBytes);

// The system's 8x16 console font, as the demo issue has it.
void loadFont() {
  const std::vector<uint8_t> font = consoleFont();
  std::copy(font.begin(), font.end(), Glyphs.begin());
}

constexpr const char* Titles[] = {"WELCOME TO ISSUE #02", "HOW TO READ THIS ISSUE", "THE MOUSE",
                                  "SCROLL SPEEDS AND THE TEXT SCREEN", "SAVING AN ARTICLE",
                                  "INSIDE TKM02.DAT", "THE MEMBER CODEC", "PICTURES: JPEG AND BMP MEMBERS"};

// A screen as the viewer has it after start-up: pictures, font, titles, particles.
void prepareScreens() {
  DisplayState.drawBase = Surface.data();
  PictureTable[MenuBackgroundPicture] = {640, 480, Background.data()};
  for (int picture = 1; picture <= 4; ++picture) PictureTable[picture] = {160, 40, Sprite.data()};
  for (size_t i = 0; i < Pointer.size(); i += 3) Pointer[i] = ColourKey;
  PictureTable[PointerPicture] = {16, 16, Pointer.data()};
  ReaderBackground = DarkBackground.data();
  loadFont();
  Font = Glyphs.data();
  setSectionTable();
  for (int article = 0; article < ArticleCapacity; ++article) {
    std::memset(Articles[article].title, ' ', sizeof Articles[article].title);
    const char* title = Titles[article % 8];
    std::memcpy(Articles[article].title, title, std::strlen(title));
  }
  initParticles();
  MouseState.x = 300;
  MouseState.y = 200;
}

void Memcpy614400(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(Surface.data(), Background.data(), ScreenBytes);
    benchmark::ClobberMemory();
  }
}

void MenuFrame(benchmark::State& state) {
  SelectedSection = 1;
  for (auto _ : state) {
    copyPicture(PictureTable[MenuBackgroundPicture].pixels, 0);
    stepParticles(0);
    drawMenuHighlight(0);
    drawMousePointer(0);
    benchmark::ClobberMemory();
  }
}

void ListFrame(benchmark::State& state) {
  SelectedSection = 0;
  ListCursor = 7;
  ListWindowInset = 1;
  for (auto _ : state) {
    copyPicture(PictureTable[MenuBackgroundPicture].pixels, 0);
    drawContentsList(0);
    stepParticles(0);
    drawMousePointer(0);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(Memcpy614400);
BENCHMARK(MenuFrame);
BENCHMARK(ListFrame);

int main(int argc, char** argv) {
  prepareScreens();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double reference = reporter.seconds["Memcpy614400"];
  if (reference <= 0) return 0;
  for (const char* name : {"MenuFrame", "ListFrame"})
    std::printf("%s / memcpy of 614,400 bytes: %.2f (goal at most 2)\n", name, reporter.seconds[name] / reference);
  return 0;
}
