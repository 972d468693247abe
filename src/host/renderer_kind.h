#pragma once
// Whether a renderer has a graphics card behind it.
#include <SDL2/SDL_render.h>

// True when `renderer` draws in software: SDL's own software renderer, or OpenGL on a software
// rasterizer (Mesa's llvmpipe, softpipe or swrast; a machine without a graphics card, a virtual
// X server).
bool rendererDrawsInSoftware(SDL_Renderer* renderer);
