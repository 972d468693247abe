/*
 * Draws the page into the window's own SDL surface and asks SDL to show the changed part.
 * showOnWindowSurface gets the surface, blackens it if it is new or resized, has placePage choose
 * the rectangle, and drawPage fill it. WindowSurface carries the last surface and its size between
 * calls, along with buffers that are reused until closeWindowSurface.
 */
#include "host/sdl/window_surface.h"

#include <SDL2/SDL_surface.h>

#include "host/sdl/pixel_widening.h"
#include "host/sdl/window_scaling.h"

namespace tarnwick {

namespace {

// A window smaller than the page: the page widened at its own size, then shrunk by SDL.
bool showShrunk(SDL_Surface* target, WindowSurface& surface, const uint16_t* page, SDL_Rect place) {
  // Made on first need and kept, since its size depends on the page and not on the window.
  if (surface.shrunk == nullptr)
    surface.shrunk = SDL_CreateRGBSurfaceWithFormat(0, PageWidth, PageHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface.shrunk == nullptr) return false;
  widenRgb565Scaled(page, PageWidth, PageHeight, 1, SDL_PIXELFORMAT_ARGB8888,
                    static_cast<uint8_t*>(surface.shrunk->pixels), surface.shrunk->pitch);
  // SDL writes the clipped rectangle back through this pointer, so place is taken by value.
  return SDL_BlitScaled(surface.shrunk, nullptr, target, &place) == 0;
}

bool drawPage(SDL_Surface* target, WindowSurface& surface, const uint16_t* page, const PageRect& place, bool smooth) {
  const SDL_Rect rect{place.x, place.y, place.w, place.h};
  if (page == nullptr) return SDL_FillRect(target, &rect, SDL_MapRGB(target->format, 0, 0, 0)) == 0;
  const int scale = place.w / PageWidth;
  // A place narrower than the page gives scale 0. A surface format the widening can't write also
  // goes this way, at whatever size, because SDL's blit converts formats.
  if (scale < 1 || !isWidenableFormat(target->format->format)) return showShrunk(target, surface, page, rect);
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  // Taken after the lock, as SDL guarantees pixels only while such a surface is locked. The 4 is
  // the bytes of a 32-bit pixel.
  auto* origin = static_cast<uint8_t*>(target->pixels) + size_t(place.y) * size_t(target->pitch) + size_t(place.x) * 4;
  const uint32_t format = target->format->format;
  if (smooth)
    smoothScaleRgb565(surface.smooth, page, PageWidth, PageHeight, format, origin, target->pitch, place.w, place.h);
  else
    widenRgb565Scaled(page, PageWidth, PageHeight, scale, format, origin, target->pitch);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

}  // namespace

bool showOnWindowSurface(SDL_Window* window, WindowSurface& surface, const uint16_t* page, bool smooth) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return false;
  // A new or resized surface starts black; afterwards only the page's place changes.
  const bool fresh = target != surface.drawnOn || target->w != surface.width || target->h != surface.height;
  if (fresh) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    surface.drawnOn = target;
    surface.width = target->w;
    surface.height = target->h;
  }
  const PageRect place = placePage(target->w, target->h, smooth);
  if (!drawPage(target, surface, page, place, smooth)) return false;
  // A fresh surface is sent whole so that the black borders reach the screen too.
  const SDL_Rect changed = fresh ? SDL_Rect{0, 0, target->w, target->h} : SDL_Rect{place.x, place.y, place.w, place.h};
  return SDL_UpdateWindowSurfaceRects(window, &changed, 1) == 0;
}

// The next target is never null there, so it can't match and counts as fresh.
void repaintWholeSurface(WindowSurface& surface) { surface.drawnOn = nullptr; }

void closeWindowSurface(WindowSurface& surface) {
  // Only shrunk is freed: drawnOn belongs to the window. The reset then clears the pointer, so
  // closing twice does no harm.
  if (surface.shrunk != nullptr) SDL_FreeSurface(surface.shrunk);
  surface = WindowSurface{};
}

}  // namespace tarnwick
