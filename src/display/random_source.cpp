// The one pseudo-random source of the effects: a 32-bit linear congruential generator that starts at
// 1 and is never reseeded, so every run draws the same sequence in the same frame order.
#include "display/effects.h"

namespace tarnwick {

uint32_t RandomState = 1;

uint16_t nextRandom() { return nextRandom(RandomState); }

}  // namespace tarnwick
