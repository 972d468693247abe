#pragma once
// The font's cells, as the glyph routines and the glyph runs draw them.
#include <cstdint>

#include "display/display.h"

namespace tarnwick {

constexpr int GlyphRows = 16;
constexpr int GlyphWidth = 8;
constexpr uint8_t Space = 32;

inline const uint8_t* glyphOf(uint8_t character) { return GraphicsState.Font + GlyphRows * character; }

}  // namespace tarnwick
