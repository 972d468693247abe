/*
 * Saves a page as a PNG under the first free number in a folder. saveScreenshot tries names
 * upwards from firstNumber, skips those taken and returns the number written, or 0 after reporting
 * a failure; numbers start at 1, so 0 is unambiguous.
 */
#include "host/sdl/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/png_file.h"
#include "host/sdl/window_scaling.h"

namespace tarnwick {

namespace {
constexpr int LastNumber = 9999;
}

std::string screenshotName(int number) {
  char name[32];
  // Padded to four digits: 7 gives tarnwick-0007.png.
  std::snprintf(name, sizeof name, "tarnwick-%04d.png", number);
  return name;
}

int saveScreenshot(const std::string& folder, const uint16_t* page, int firstNumber) {
  const std::filesystem::path base(folder);
  for (int number = std::max(firstNumber, 1); number <= LastNumber; ++number) {
    const std::filesystem::path path = base / screenshotName(number);
    std::error_code failure;
    const bool taken = std::filesystem::exists(path, failure);
    // exists also returns false when the check itself fails, so without this stop an unreadable
    // folder would look like a free name.
    if (failure) {
      std::fprintf(stderr, "tarnwick: screenshot not written: %s: %s\n", path.string().c_str(),
                   failure.message().c_str());
      return 0;
    }
    if (taken) continue;  // an earlier one's
    std::string error;
    if (!writePngRgb565(path.string().c_str(), page, PageWidth, PageHeight, error)) {
      std::fprintf(stderr, "tarnwick: screenshot not written: %s\n", error.c_str());
      return 0;
    }
    std::fprintf(stderr, "tarnwick: screenshot %s\n", path.string().c_str());
    return number;
  }
  std::fprintf(stderr, "tarnwick: screenshot not written: %s already holds tarnwick-%04d.png\n", folder.c_str(),
               LastNumber);
  return 0;
}

}  // namespace tarnwick
