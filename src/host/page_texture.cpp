/*
 * Takes 16-bit RGB565 pages to the renderer through one streaming texture. createPageTexture picks
 * a format and stores it beside the texture; uploadPage goes by that stored format on each call,
 * either handing the pixels to SDL or widening them into locked texture memory. A successful
 * createPageTexture must therefore come before the first upload, and the two fields must change
 * together.
 */
#include "host/page_texture.h"

#include <SDL2/SDL_pixels.h>

#include "host/window_scaling.h"

namespace {

bool isWidenable(uint32_t format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888 ||
         format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888;
}

// 5 or 6 bits to 8, so that full intensity stays full.
template <bool RedFirst>
inline uint32_t widenPixel(uint32_t p) {
  const uint32_t r5 = p >> 11, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
  // The top bits refill the low ones: r5 = 31 gives 248 | 7 = 255, r5 = 16 gives 128 | 4 = 132,
  // and 0 stays 0.
  const uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
  return 0xFF000000u | (RedFirst ? (r << 16 | g << 8 | b) : (b << 16 | g << 8 | r));
}

// Blocks of a fixed length, so that the compiler turns the inner loop into vector code.
template <bool RedFirst>
void widen(const uint16_t* in, uint32_t* out, int count) {
  constexpr int Block = 64;
  int i = 0;
  for (; i + Block <= count; i += Block)
    for (int k = 0; k < Block; ++k) out[i + k] = widenPixel<RedFirst>(in[i + k]);
  // The remainder after the full blocks: a count of 100 is one block of 64 and 36 single pixels.
  for (; i < count; ++i) out[i] = widenPixel<RedFirst>(in[i]);
}

}  // namespace

uint32_t choosePageFormat(const SDL_RendererInfo& info) {
  // A pass of its own, so that RGB565 wins even when a 32-bit format stands before it in the list.
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB565) return SDL_PIXELFORMAT_RGB565;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (isWidenable(info.texture_formats[i])) return info.texture_formats[i];
  return SDL_PIXELFORMAT_RGB565;
}

bool createPageTexture(SDL_Renderer* renderer, PageTexture& page) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  page.format = choosePageFormat(info);
  page.texture = SDL_CreateTexture(renderer, page.format, SDL_TEXTUREACCESS_STREAMING, PageWidth,
                                   PageHeight);
  return page.texture != nullptr;
}

bool uploadPage(PageTexture& page, const uint16_t* pixels) {
  if (page.format == SDL_PIXELFORMAT_RGB565)
    return SDL_UpdateTexture(page.texture, nullptr, pixels, PageWidth * 2) == 0;
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(page.texture, nullptr, &target, &pitch) != 0) return false;
  auto* row = static_cast<uint8_t*>(target);
  // Rows without padding can be widened as one run; otherwise each row starts `pitch` bytes after
  // the last, which is why `row` is a byte pointer.
  if (pitch == PageWidth * 4) {
    widenRgb565(pixels, reinterpret_cast<uint32_t*>(row), PageWidth * PageHeight, page.format);
  } else {
    for (int y = 0; y < PageHeight; ++y, row += pitch)
      widenRgb565(pixels + y * PageWidth, reinterpret_cast<uint32_t*>(row), PageWidth, page.format);
  }
  SDL_UnlockTexture(page.texture);
  return true;
}

void widenRgb565(const uint16_t* in, uint32_t* out, int count, uint32_t format) {
  // RGB888/ARGB8888 hold red in bits 16-23; BGR888/ABGR8888 in bits 0-7.
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
    widen<true>(in, out, count);
  else
    widen<false>(in, out, count);
}
