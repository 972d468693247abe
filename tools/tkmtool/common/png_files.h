#pragma once
// PNG files over libpng's simplified interface: read as 8-bit RGB (alpha composed onto black),
// written as 8-bit RGB.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/rgb_image.h"

namespace tarnwick {

bool decodePng(std::span<const uint8_t> png, RgbImage& image, std::string& error);
bool encodePng(const RgbImage& image, std::vector<uint8_t>& png, std::string& error);
// 8-bit RGBA: each pixel the bytes red, green, blue, alpha in memory.
bool encodePngRgba(int width, int height, const uint32_t* pixels, std::vector<uint8_t>& png, std::string& error);

}  // namespace tarnwick
