#pragma once
// The viewer's desktop icon: the dusk landscape on a rounded tile with a gold "T" in the
// 8x16 font given, drawn once at DesktopIconMaster pixels and averaged down to the size asked
// for, with transparent corners.
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace tarnwick {

constexpr int DesktopIconMaster = 256;

// size x size pixels (16 to DesktopIconMaster) as 8-bit RGBA, the colours weighted by coverage.
std::vector<uint8_t> desktopIconPixels(const GlyphFont& font, int size);

}  // namespace tarnwick
