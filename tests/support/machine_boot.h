#pragma once
// A freshly booted machine with the given card configuration (the text of TARNWICK_CARD; null for
// the default card), on the virtual clock unless told otherwise. A text that cannot be read ends
// the test program with its reason.
#include "platform/machine.h"

namespace tarnwick {

void bootWithCard(const char* card, MachineClock clock = MachineClock::Virtual);

}  // namespace tarnwick
