#include "support/machine_boot.h"

#include <cstdlib>

#include "platform/machine.h"

void bootWithCard(const char* card) {
  if (card)
    setenv("TARNWICK_CARD", card, 1);
  else
    unsetenv("TARNWICK_CARD");
  machineBoot(MachineClock::Virtual);
  unsetenv("TARNWICK_CARD");
}
