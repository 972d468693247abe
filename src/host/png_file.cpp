// Rgb565 to PNG over libpng.
#include "host/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "display/display.h"
#include "platform/regular_file.h"

namespace tarnwick {

namespace {
// Each channel widened to 8 bits with its top bits repeated below, so white stays 255.
void widenRow(const uint16_t* pixels, int width, uint8_t* row) {
  for (int x = 0; x < width; ++x) {
    // Three bytes a pixel, red first, as PNG_COLOR_TYPE_RGB has them: 0xF800 gives 255, 0, 0.
    const WidenedRgb c = widenRgb565Pixel(pixels[x]);
    row[3 * x] = c.red;
    row[3 * x + 1] = c.green;
    row[3 * x + 2] = c.blue;
  }
}

// The libpng part, apart so that nothing with a destructor lives across its setjmp.
bool writeRows(std::FILE* file, const uint16_t* pixels, int width, int height, uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in any call below jumps back here with setjmp returning nonzero, and both
  // structures are freed. A null info is caught before setjmp is reached.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // size_t(y) makes the offset's product size_t rather than int. The one row buffer serves every
    // line.
    widenRow(pixels + size_t(y) * width, width, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool writePngRgb565(const char* path, const uint16_t* pixels, int width, int height, std::string& error) {
  std::string reason;
  std::FILE* file = openRegularFileToWrite(path, reason);
  if (!file) {
    error = std::string("cannot create ") + path + ": " + reason;
    return false;
  }
  std::vector<uint8_t> row(size_t(width) * 3);
  bool written = writeRows(file, pixels, width, height, row.data());
  // fclose writes out what is still buffered, so a full disk may show only here; it must run even
  // after writeRows failed.
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    error = std::string("cannot write ") + path;
    // No half-written picture stays behind, which saveScreenshot would otherwise count as a taken
    // number.
    std::remove(path);
  }
  return written;
}

}  // namespace tarnwick
