/*
 * Draws the desktop icon once for each AppIcons entry and writes it as a PNG at the path the entry
 * names. The glyphs come from GraphicsState.Font, which must therefore be filled before the call.
 */
#include "web_edition/html_icons.h"

#include <cstring>
#include <vector>

#include "common/edition_folder.h"
#include "common/file_bytes.h"
#include "common/png_files.h"
#include "desktop_icon_drawing.h"
#include "display/display.h"

namespace tarnwick {

bool writeAppIcons(const std::filesystem::path& folder, std::string& error) {
  if (!makeFolder(folder / "icons", error)) return false;
  const GlyphFont font{std::vector<uint8_t>(GraphicsState.Font, GraphicsState.Font + FontBytes)};
  for (const AppIcon& icon : AppIcons) {
    const std::vector<uint8_t> bytes = desktopIconPixels(font, icon.size);
    // One 32-bit word per pixel: the 192 icon has 192 * 192 * 4 = 147456 bytes, so 36864 words.
    std::vector<uint32_t> rgba(bytes.size() / 4);
    std::memcpy(rgba.data(), bytes.data(), bytes.size());
    std::vector<uint8_t> png;
    if (!encodePngRgba(icon.size, icon.size, rgba.data(), png, error) ||
        !writeFileBytes(folder / icon.file, png, error))
      return false;
  }
  return true;
}

}  // namespace tarnwick
