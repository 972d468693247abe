#include "host/sdl/retrace_pacing.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr uint64_t Millisecond = 1'000'000;
constexpr uint64_t EarlyWake = 2 * Millisecond;  // covers the sleep's own lateness
constexpr uint64_t ShortestPeriod = 2 * Millisecond;
constexpr uint64_t LongestPeriod = 200 * Millisecond;
constexpr uint64_t LongestSleep = 100 * Millisecond;  // in text mode nothing comes; look anyway
constexpr int Smoothing = 4;                          // a 85 Hz card is learnt within a few frames

}  // namespace

bool takeNewRetrace(RetracePacer& pacer, uint64_t retrace, uint64_t now) {
  if (retrace == pacer.shownRetrace) return false;
  // Only a short step forward measures the period; a mode set starts the count again.
  const bool measurable = pacer.shownRetrace != RetracePacer::NoRetrace && retrace > pacer.shownRetrace &&
                          retrace - pacer.shownRetrace <= 4 && now > pacer.seenAt;
  if (measurable) {
    const int64_t sample = int64_t((now - pacer.seenAt) / (retrace - pacer.shownRetrace));
    const int64_t next = int64_t(pacer.period) + (sample - int64_t(pacer.period)) / Smoothing;
    pacer.period = std::clamp(uint64_t(std::max<int64_t>(next, 0)), ShortestPeriod, LongestPeriod);
  }
  pacer.shownRetrace = retrace;
  pacer.seenAt = now;
  return true;
}

int millisecondsToNextLook(const RetracePacer& pacer, uint64_t now) {
  const uint64_t due = pacer.seenAt + pacer.period;
  if (now + EarlyWake + Millisecond > due) return 1;
  const uint64_t sleep = std::min(due - EarlyWake - now, LongestSleep);
  return int(std::max<uint64_t>(sleep / Millisecond, 1));
}

}  // namespace tarnwick
