#pragma once
// The font: 256 glyphs of 8x16 pixels (4096 bytes) from a PSF1 or PSF2 console font
// (plain or gzip-compressed) or from a raw 4096-byte file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// False with `error` when the bytes are no such font.
bool readFontBytes(std::span<const uint8_t> file, std::vector<uint8_t>& glyphs, std::string& error);
// A PSF1 file of the 256 glyphs, without a Unicode table.
std::vector<uint8_t> psf1FontFile(std::span<const uint8_t> glyphs);

}  // namespace tarnwick
