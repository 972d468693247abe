#pragma once
// When the window looks for the card's next retrace. The host shows each new retrace's page once;
// between retraces it sleeps, waking shortly before the next one is due and then looking again
// every millisecond until it comes, so it neither spins nor falls a frame behind. The card's
// refresh period is learnt from the retraces seen (60 Hz until then).
#include <cstdint>

namespace tarnwick {

struct RetracePacer {
  static constexpr uint64_t NoRetrace = UINT64_MAX;
  uint64_t shownRetrace = NoRetrace;
  uint64_t seenAt = 0;           // machine time (ns) when shownRetrace was first seen
  uint64_t period = 16'666'667;  // estimated refresh period (ns)
};

// True when `retrace` (machineRetraceCount at machine time `now`) is not the one shown; it then
// becomes the one shown.
bool takeNewRetrace(RetracePacer& pacer, uint64_t retrace, uint64_t now);

// How long to sleep before looking again (at least 1 ms).
int millisecondsToNextLook(const RetracePacer& pacer, uint64_t now);

}  // namespace tarnwick
