#pragma once
// The PC's code page 437, the order of the glyphs in the viewer's font.
#include <cstdint>
#include <optional>
#include <string>

char32_t codePoint437(uint8_t code);
// The code whose glyph is `codePoint`; none for a character the code page does not have.
std::optional<uint8_t> code437(char32_t codePoint);
// Appends `codePoint` (a character of the Basic Multilingual Plane) to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);
