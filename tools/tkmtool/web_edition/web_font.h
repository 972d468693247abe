#pragma once
// The 8x16 font as a TrueType font for the web edition: every set pixel of a glyph is a
// square of the outline, one font unit to the pixel at 16 units to the em, so at 16 pixels (or
// any whole multiple) each glyph fills its 8x16 cell exactly as the viewer draws it. Character
// codes are mapped through `codePoint` (the code page 437 character of each code).
#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

constexpr int WebFontCellWidth = 8;
constexpr int WebFontCellHeight = 16;  // also the em: font-size 16px gives the viewer's cells
constexpr int WebFontAscent = 12;      // baseline 12 rows below the cell's top

// `glyphs`: 256 glyphs of 16 rows, bit 7 leftmost. Codes whose code point repeats an earlier
// one's are left out of the character map.
std::vector<uint8_t> trueTypeFont(std::span<const uint8_t> glyphs, char32_t (*codePoint)(uint8_t),
                                  const char* familyName);

}  // namespace tarnwick
