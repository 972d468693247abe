/*
 * Turns a picture's 16-bit pixels into 32-bit ones, one for one and in the same order.
 */
#include "web_edition/html_pictures.h"

namespace tarnwick {

std::vector<uint32_t> widenedPicture(const Rgb565* pixels, int width, int height, bool keyed) {
  std::vector<uint32_t> rgba(size_t(width) * height);
  for (size_t i = 0; i < rgba.size(); ++i) {
    const WidenedRgb c = widenRgb565Pixel(pixels[i]);
    const bool transparent = keyed && pixels[i] == ColourKey;
    // Red takes the lowest byte, so red 255 alone gives 0xFF0000FF; a keyed pixel is 0 throughout.
    rgba[i] = transparent ? 0 : uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16 | 0xFF000000u;
  }
  return rgba;
}

}  // namespace tarnwick
