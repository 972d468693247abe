#pragma once
// Screenshots and frame captures: an Rgb565 image written as an 8-bit RGB PNG file.
#include <cstdint>
#include <string>

namespace tarnwick {

// Writes `width` x `height` pixels, row after row, to `path`. False, with the reason in `error`,
// when the file cannot be written.
bool writePngRgb565(const char* path, const uint16_t* pixels, int width, int height, std::string& error);

}  // namespace tarnwick
