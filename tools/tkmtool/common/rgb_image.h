#pragma once
// An image as the tools handle it: 8-bit red, green, blue, rows from the top.
#include <cstdint>
#include <vector>

#include "imaging/imaging.h"

namespace tarnwick {

// The viewer's picture size limit (checkPictureSize) bounds what a damaged or hostile file can make
// the tools reserve.
constexpr uint64_t MaxImagePixels = uint64_t(MaxPictureSide) * MaxPictureSide;

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3
};

RgbImage flippedImage(const RgbImage& image);  // top row last

}  // namespace tarnwick
