#pragma once
// The reader's text band, scroll position and backgrounds. The reader owns them; the glyph clipping,
// the fire and start-up's content loading read them, so they live here, below all of those.
#include <cstdint>

#include "display/display.h"

namespace tarnwick {

struct TextBandRecord {
  uint16_t top, bottom, lines;
};
extern TextBandRecord TextBand;  // 80, 462, 25 (full) or 140, 396, 17 (shrinked)

struct ScrollSettingsRecord {
  uint8_t step, factor;
};
extern ScrollSettingsRecord ScrollSettings;  // starts at 8, 2

// Scroll units from the article's top. Wider than the 16 bits a position needs for most articles,
// so that the bottom limit of a long article read at the slowest speed (up to 16 x 3846 units)
// never wraps.
struct ReaderPositionRecord {
  int32_t scroll = 0;
  uint16_t fine = 0;  // the frames left before the next scroll step
};
extern ReaderPositionRecord ReaderPosition;

// 700,000-byte blocks holding 640x480 images: the darkened menu with the strips at the current
// band, and the darkened menu alone.
extern Rgb565* ReaderBackground;
extern Rgb565* CleanReaderBackground;

}  // namespace tarnwick
