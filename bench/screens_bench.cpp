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
#include "ratio_reporter.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "support/busy_screens.h"

using namespace tarnwick;

namespace {

// Benchmark functions receive only the state, so main shares its local BusyScreens through this
// pointer, which must be set before the benchmarks run.
BusyScreens* Screens;

void Memcpy614400(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(Screens->surface.data(), GraphicsState.PictureTable[MenuBackgroundPicture].pixels, ScreenBytes);
    // Makes the compiler treat the written pixels as read, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
}

// The background copy comes first because it paints over the previous iteration's frame; the
// pointer comes last so that it lies on top.
void MenuFrame(benchmark::State& state) {
  MenuState.SelectedSection = 1;
  for (auto _ : state) {
    copyPicture(GraphicsState.PictureTable[MenuBackgroundPicture].pixels, 0);
    stepParticles(0);
    drawMenuHighlight(0);
    drawMousePointer(0);
    benchmark::ClobberMemory();
  }
}

void ListFrame(benchmark::State& state) {
  // Set outside the timed loop: only the drawing is measured.
  MenuState.SelectedSection = 0;
  ListState.ListCursor = 7;
  ListState.ListWindowInset = 1;
  for (auto _ : state) {
    drawBusyListFrame(0);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(Memcpy614400);
BENCHMARK(MenuFrame);
BENCHMARK(ListFrame);

int main(int argc, char** argv) {
  BusyScreens screens;
  Screens = &screens;
  screens.prepareScreens();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A name that never ran, say under --benchmark_filter, reads as 0: without the reference no
  // ratio is printed, while a missing frame shows 0.00. A 60 us frame against a 30 us memcpy
  // prints 2.00.
  double reference = reporter.seconds["Memcpy614400"];
  if (reference <= 0) return 0;
  const std::pair<const char*, const char*> frames[] = {{"MenuFrame", "2"}, {"ListFrame", "1.8"}};
  for (auto [name, goal] : frames)
    std::printf("%s / memcpy of 614,400 bytes: %.2f (goal at most %s)\n", name, reporter.seconds[name] / reference,
                goal);
  return 0;
}
