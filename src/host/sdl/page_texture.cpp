/*
 * Carries RGB565 pages into a streaming texture whose format is settled once, at creation.
 * uploadPage trusts the format createPageTexture stored: RGB565 goes through SDL_UpdateTexture,
 * while other formats are widened straight into the locked texture, with no picture in between.
 */
#include "host/sdl/page_texture.h"

#include <SDL2/SDL_pixels.h>

#include "host/sdl/pixel_widening.h"
#include "host/sdl/window_scaling.h"

namespace tarnwick {

uint32_t choosePageFormat(const SDL_RendererInfo& info) {
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB565) return SDL_PIXELFORMAT_RGB565;
  // The renderer's own order decides between several 32-bit formats.
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (isWidenableFormat(info.texture_formats[i])) return info.texture_formats[i];
  return SDL_PIXELFORMAT_RGB565;
}

bool createPageTexture(SDL_Renderer* renderer, PageTexture& page) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  page.format = choosePageFormat(info);
  page.texture = SDL_CreateTexture(renderer, page.format, SDL_TEXTUREACCESS_STREAMING, PageWidth, PageHeight);
  return page.texture != nullptr;
}

bool uploadPage(PageTexture& page, const uint16_t* pixels) {
  if (page.format == SDL_PIXELFORMAT_RGB565)
    return SDL_UpdateTexture(page.texture, nullptr, pixels, PageWidth * 2) == 0;
  void* target = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(page.texture, nullptr, &target, &pitch) != 0) return false;
  // Scale 1 keeps the page's size; passing the pitch lets rows with padding land correctly.
  widenRgb565Scaled(pixels, PageWidth, PageHeight, 1, page.format, static_cast<uint8_t*>(target), pitch);
  SDL_UnlockTexture(page.texture);
  return true;
}

}  // namespace tarnwick
