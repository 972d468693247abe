#pragma once
// Pictures of the web edition: Rgb565 pixels widened to 8 bits a channel as the viewer's window
// and captures show them; in a keyed picture the colour key is transparent.
#include <cstdint>
#include <vector>

#include "display/display.h"

namespace tarnwick {

// Each pixel the bytes red, green, blue, alpha in memory (encodePngRgba's form).
std::vector<uint32_t> widenedPicture(const Rgb565* pixels, int width, int height, bool keyed);

}  // namespace tarnwick
