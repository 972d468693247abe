/*
 * Converts between PNG bytes and raw pixels with a png_image that describes the picture to libpng.
 * Reading takes two calls, the header first and the pixels second, with the size check and the
 * choice of format between them. Both writers share encodePixels and differ only in the format
 * they pass.
 */
#include "common/png_files.h"

#include <png.h>

namespace tarnwick {

bool decodePng(std::span<const uint8_t> png, RgbImage& image, std::string& error) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&info, png.data(), png.size())) {
    error = info.message;
    return false;
  }
  error = checkPictureSize(info.width, info.height);
  if (!error.empty()) {
    // libpng holds its read state from the first call until the second, so leaving in between has
    // to free it.
    png_image_free(&info);
    return false;
  }
  // Set before PNG_IMAGE_SIZE, which works out the buffer from it: 640x480 in RGB takes 921600
  // bytes.
  info.format = PNG_FORMAT_RGB;
  image.width = int(info.width);
  image.height = int(info.height);
  image.rgb.assign(PNG_IMAGE_SIZE(info), 0);
  png_color black{0, 0, 0};
  // Transparent pixels are blended onto `black`. A row stride of 0 means rows packed without gaps,
  // as RgbImage keeps them.
  if (!png_image_finish_read(&info, &black, image.rgb.data(), 0, nullptr)) {
    error = info.message;
    png_image_free(&info);
    return false;
  }
  return true;
}

namespace {
bool encodePixels(int width, int height, png_uint_32 format, const void* pixels, std::vector<uint8_t>& png,
                  std::string& error) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = png_uint_32(width);
  info.height = png_uint_32(height);
  info.format = format;
  png_alloc_size_t size = 0;
  // With no memory given, libpng only works out the size. The second call writes into a buffer of
  // that size and sets `size` to the bytes used, to which the vector is then cut.
  if (!png_image_write_get_memory_size(info, size, 0, pixels, 0, nullptr)) {
    error = info.message;
    return false;
  }
  png.resize(size);
  if (!png_image_write_to_memory(&info, png.data(), &size, 0, pixels, 0, nullptr)) {
    error = info.message;
    return false;
  }
  png.resize(size);
  return true;
}
}  // namespace

bool encodePng(const RgbImage& image, std::vector<uint8_t>& png, std::string& error) {
  return encodePixels(image.width, image.height, PNG_FORMAT_RGB, image.rgb.data(), png, error);
}

bool encodePngRgba(int width, int height, const uint32_t* pixels, std::vector<uint8_t>& png, std::string& error) {
  return encodePixels(width, height, PNG_FORMAT_RGBA, pixels, png, error);
}

}  // namespace tarnwick
