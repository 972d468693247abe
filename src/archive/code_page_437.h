#pragma once
// The PC's code page 437, the order of the glyphs in the viewer's font: the code page of the
// archive's titles, save names and texts.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarnwick {

char32_t codePoint437(uint8_t code);
// The code whose glyph is `codePoint`; none for a character the code page does not have.
std::optional<uint8_t> code437(char32_t codePoint);
// Appends `codePoint` (a character of the Basic Multilingual Plane) to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// The character shown for `code` wherever the archive's text leaves the viewer (the editions, the
// tools' listings, every message): its code page 437 character, and U+2400 (the symbol for NUL)
// for code 0, which the font draws like any other glyph but a text can't hold. So no byte of an
// archive reaches a terminal as a control character.
char32_t shownCodePoint(uint8_t code);
// `bytes` as the UTF-8 of their shown characters.
std::string shownText(std::span<const uint8_t> bytes);

}  // namespace tarnwick
