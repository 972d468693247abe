#pragma once
// The web edition's icons, for the browser's tab and for the edition installed as an app: the
// viewer's desktop icon, drawn with the font.
#include <filesystem>
#include <string>

#include "web_edition/html_page.h"

namespace tarnwick {

struct AppIcon {
  const char* file;
  int size;
};
constexpr AppIcon AppIcons[] = {{IconFile, 192}, {"icons/icon-256.png", 256}};

bool writeAppIcons(const std::filesystem::path& folder, std::string& error);

}  // namespace tarnwick
