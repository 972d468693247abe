#pragma once
// The texture the visible page is shown through. RGB565 goes up as it is when the renderer takes
// it natively; otherwise each page is widened once into the renderer's own 32-bit format here,
// rather than leaving SDL to convert it through a temporary surface on every upload.
#include <SDL2/SDL_render.h>

#include <cstdint>

namespace tarnwick {

struct PageTexture {
  SDL_Texture* texture = nullptr;
  uint32_t format = 0;  // SDL_PIXELFORMAT_RGB565 or the 32-bit format it is widened into
};

// The format to use among the renderer's native ones (RGB565 first, then a 32-bit one we can
// write; RGB565 through SDL's conversion when there is neither).
uint32_t choosePageFormat(const SDL_RendererInfo& info);

// Creates the streaming texture for a 640x480 page; false (with SDL's error) when it cannot.
bool createPageTexture(SDL_Renderer* renderer, PageTexture& page);
// Uploads 640x480 RGB565 pixels.
bool uploadPage(PageTexture& page, const uint16_t* pixels);

}  // namespace tarnwick
