#pragma once
// The page shown without a renderer: widened and scaled (by whole multiples, or smoothly) straight
// into the window's own surface (on X11 a shared-memory image the X server copies from). Where every
// renderer draws in software (no graphics card, a virtual X server) this is the cheapest way: one
// pass over the window's pixels per shown page, with nothing converted or scaled a second time.
#include <SDL2/SDL_video.h>

#include <cstdint>

#include "host/sdl/smooth_scaling.h"

namespace tarnwick {

struct WindowSurface {
  SDL_Surface* drawnOn = nullptr;  // the surface last drawn on, and its size
  int width = 0, height = 0;
  SDL_Surface* shrunk = nullptr;  // the page at 32 bits, for a window smaller than the page
  SmoothScaler smooth;
};

// Shows `page` (640x480 RGB565), or black for null, centred with the aspect kept: scaled by whole
// multiples, or `smooth`ly to fill the window as far as the aspect allows. False (with SDL's
// error) when the window has no surface.
bool showOnWindowSurface(SDL_Window* window, WindowSurface& surface, const uint16_t* page, bool smooth);
// The window system has lost what the window showed (it was covered): the next show repaints
// the whole surface, the black around the page too.
void repaintWholeSurface(WindowSurface& surface);
void closeWindowSurface(WindowSurface& surface);

}  // namespace tarnwick
