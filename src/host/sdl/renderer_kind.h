#pragma once
// Whether a renderer has a graphics card behind it.
#include <SDL2/SDL_render.h>

namespace tarnwick {

// True when every renderer SDL would make for `window` draws in software, known without starting
// one: SDL's software renderer asked for by name (SDL_RENDER_DRIVER), or an X server that offers no
// direct rendering (no DRI3, DRI2 or NVIDIA GLX: a virtual or a remote X server), where OpenGL can
// only run on Mesa's software rasterizer.
bool onlySoftwareRenderers(SDL_Window* window);

// True when `renderer` draws in software: SDL's own software renderer, or OpenGL on a software
// rasterizer (Mesa's llvmpipe, softpipe or swrast; a machine without a graphics card).
bool rendererDrawsInSoftware(SDL_Renderer* renderer);

}  // namespace tarnwick
