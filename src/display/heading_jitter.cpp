// The trembling of the option dialogs' headings: a column offset 0..3 per string per frame.
#include "display/effects.h"

namespace tarnwick {

uint8_t nextHeadingJitter() { return uint8_t((nextRandom() & 255) / 64); }

}  // namespace tarnwick
