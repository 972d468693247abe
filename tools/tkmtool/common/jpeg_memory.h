#pragma once
// JPEG files in memory over libjpeg: decoding, encoding, and the vertical flip without loss.
// Every call reports the library's message in `error` instead of ending the program, and writes
// files deterministically (optimised Huffman tables), so the same input gives the same bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/rgb_image.h"

namespace tarnwick {

bool decodeJpeg(std::span<const uint8_t> jpeg, RgbImage& image, std::string& error);
bool encodeJpeg(const RgbImage& image, int quality, std::vector<uint8_t>& jpeg, std::string& error);

// Turns the file upside down in the DCT domain (block rows reversed, odd vertical frequencies
// negated): false with an empty `error` when the file can't be flipped that way (not three
// components, or a height that is not a whole number of block rows), false with `error` set on a
// damaged file or one above the picture size limit.
bool flipJpegLosslessly(std::span<const uint8_t> jpeg, std::vector<uint8_t>& flipped, std::string& error);

}  // namespace tarnwick
