#include "html_pictures.h"

#include <SDL2/SDL_pixels.h>

#include "host/page_texture.h"

std::vector<uint32_t> widenedPicture(const Rgb565* pixels, int width, int height, bool keyed) {
  std::vector<uint32_t> rgba(size_t(width) * height);
  // ABGR8888 holds red in the low byte: in memory red, green, blue, alpha, as PNG stores them.
  widenRgb565(pixels, rgba.data(), width * height, SDL_PIXELFORMAT_ABGR8888);
  if (keyed)
    for (size_t i = 0; i < rgba.size(); ++i)
      if (pixels[i] == ColourKey) rgba[i] = 0;
  return rgba;
}
