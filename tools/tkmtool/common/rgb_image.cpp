/*
 * Turns an image upside down by copying whole rows into a second image.
 */
#include "common/rgb_image.h"

#include <algorithm>

namespace tarnwick {

RgbImage flippedImage(const RgbImage& image) {
  RgbImage flipped = image;
  size_t rowBytes = size_t(image.width) * 3;
  // With height 3, rows 0, 1 and 2 take source rows 2, 1 and 0.
  for (int row = 0; row < image.height; ++row)
    std::copy_n(image.rgb.begin() + size_t(image.height - 1 - row) * rowBytes, rowBytes,
                flipped.rgb.begin() + size_t(row) * rowBytes);
  return flipped;
}

}  // namespace tarnwick
