#pragma once
// RGB565 pixels widened into 32-bit pixels for the window: 5 and 6 bits become 8 with the top bits
// repeated below (so that full intensity stays full), the fourth byte 0xFF. Where the processor
// has AVX-512 words the work is done 32 pixels at a time, with AVX2 16; elsewhere by a plain loop.
#include <cstdint>

namespace tarnwick {

// The four 32-bit formats (SDL_PIXELFORMAT_*) the widening writes: red in bits 16-23 (ARGB8888,
// RGB888) or in bits 0-7 (ABGR8888, BGR888).
bool isWidenableFormat(uint32_t format);

// Widens `count` pixels; `format` is one of the four above.
void widenRgb565(const uint16_t* in, uint32_t* out, int count, uint32_t format);

// Widens a `width` x `height` picture and scales it by the whole number `scale` into `target`
// (rows `pitch` bytes apart): each pixel becomes a scale x scale block.
void widenRgb565Scaled(const uint16_t* in, int width, int height, int scale, uint32_t format, uint8_t* target,
                       int pitch);

}  // namespace tarnwick
