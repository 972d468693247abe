// The cost of presenting a finished frame, as a ratio to one memcpy of 614,400 bytes measured in
// the same run: the page flip (one display-start call) and the "/m1" copy into video memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/video_mode.h"
#include "platform/machine.h"
#include "ratio_reporter.h"
#include "support/machine_boot.h"

using namespace tarnwick;

namespace {

// Both pages get a nonzero fill at start-up, so their memory has been touched before
// SystemMemoryCopy is timed.
std::vector<uint8_t> SystemPages(2 * PageStride, 0x5A);
std::vector<uint8_t> Source(ScreenBytes, 0x33), Target(ScreenBytes);

// The || fixes the order: ModeInfo is read for setModeByGeometry's arguments after both queries
// have answered ReplyOk, and a refusal at any step leaves DisplayState unset.
bool setUpCard() {
  bootWithCard(nullptr, MachineClock::Real);
  ScreenRecord screen{};
  if (queryController() != ReplyOk || queryModeInfo(0x111) != ReplyOk ||
      setModeByGeometry(VideoModeState.ModeInfo.xResolution, VideoModeState.ModeInfo.yResolution,
                        VideoModeState.ModeInfo.bitsPerPixel, screen) != ReplyOk)
    return false;
  DisplayState = {screen.frameBuffer, screen.frameBuffer, BytesPerLine, 0};
  return true;
}

void Memcpy614400(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(Target.data(), Source.data(), ScreenBytes);
    benchmark::ClobberMemory();
  }
}

void PageFlip(benchmark::State& state) {
  // presentBackPage is the timed call here and in SystemMemoryCopy; the flag and drawBase are what
  // set the two runs apart.
  VideoModeState.OneMegabyteMode = false;
  for (auto _ : state) presentBackPage();
}

void SystemMemoryCopy(benchmark::State& state) {
  // Kept because drawBase is about to point at system memory and must be put back after the loop.
  uint8_t* videoMemory = DisplayState.frameBuffer;
  VideoModeState.OneMegabyteMode = true;
  DisplayState.drawBase = SystemPages.data();
  for (auto _ : state) {
    presentBackPage();
    benchmark::ClobberMemory();
  }
  // The library may call a benchmark function several times while it settles the iteration count,
  // so the shared state is restored on the way out.
  DisplayState.drawBase = videoMemory;
  VideoModeState.OneMegabyteMode = false;
}

}  // namespace

BENCHMARK(Memcpy614400);
BENCHMARK(PageFlip);
BENCHMARK(SystemMemoryCopy);

int main(int argc, char** argv) {
  if (!setUpCard()) {
    std::fprintf(stderr, "the card refused the 640x480 16-bit mode\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double reference = reporter.seconds["Memcpy614400"];
  // A run filtered to leave out the memcpy has no reference time; returning here avoids a division
  // by zero.
  if (reference <= 0) return 0;
  std::printf("page flip / memcpy of 614,400 bytes: %.3f\n", reporter.seconds["PageFlip"] / reference);
  std::printf("\"/m1\" page copy / memcpy of 614,400 bytes: %.2f (goal at most 1.2)\n",
              reporter.seconds["SystemMemoryCopy"] / reference);
  return 0;
}
