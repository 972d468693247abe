#pragma once
// The reader's text band, scroll settings and backgrounds. The reader sets them; the glyph clipping,
// the fire and start-up's content loading read them, so they live here, below all of those. The
// scroll position is the reader's own (ReaderState).
#include <cstdint>

#include "display/display.h"

namespace tarnwick {

struct TextBandRecord {
  uint16_t top, bottom, lines;
};

struct ScrollSettingsRecord {
  uint8_t step, factor;
};

struct ReaderBandStateRecord {
  TextBandRecord TextBand{80, 462, 25};  // or 140, 396, 17 (shrinked)
  ScrollSettingsRecord ScrollSettings{8, 2};
  // 700,000-byte blocks holding 640x480 images: the darkened menu with the strips at the current
  // band, and the darkened menu alone.
  Rgb565* ReaderBackground = nullptr;
  Rgb565* CleanReaderBackground = nullptr;
};
extern ReaderBandStateRecord ReaderBandState;

}  // namespace tarnwick
