// Writes the viewer's desktop icon (desktop_icon_drawing.h) at one size.
//   desktop_icon OUT.png SIZE [FONT.psf[.gz]]
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop_icon_drawing.h"

namespace tarnwick {

namespace {

// Expects `rgba` to hold size x size pixels of four bytes, red first and alpha last, top row
// first; libpng gets no length to check this against.
void writeRgbaPng(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = png_uint_32(size);
  info.height = png_uint_32(size);
  info.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows: at size 48, 192 bytes each and 9216 in all.
  if (!png_image_write_to_file(&info, path.c_str(), 0, rgba.data(), 0, nullptr))
    throw std::runtime_error(path + ": " + info.message);
}

}  // namespace

}  // namespace tarnwick

using namespace tarnwick;

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: desktop_icon OUT.png SIZE [FONT.psf[.gz]]\n");
    return 2;
  }
  // Text that doesn't start with a number gives 0, which the range check below turns away.
  int size = std::atoi(argv[2]);
  if (size < 16 || size > DesktopIconMaster) {
    std::fprintf(stderr, "desktop_icon: SIZE must be 16 to %d\n", DesktopIconMaster);
    return 2;
  }
  try {
    // Font and pixels are ready before the output is opened, so a font that fails to load leaves
    // an existing icon untouched.
    GlyphFont font = loadGlyphFont(argc == 4 ? argv[3] : "/usr/share/consolefonts/default8x16.psf.gz");
    writeRgbaPng(argv[1], size, desktopIconPixels(font, size));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "desktop_icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
