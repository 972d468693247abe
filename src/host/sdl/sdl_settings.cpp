/*
 * Builds the host's settings from environment variables. readSdlSettings hands parseSdlSettings
 * the process environment, while another caller may pass its own lookup function. A malformed
 * number or flag is reported and dropped, so a usable struct comes back either way.
 */
#include "host/sdl/sdl_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/sdl/window_memory.h"

namespace tarnwick {

namespace {

constexpr int MaxScale = 16;

// Unset (or empty) gives nothing, as does a value other than 0 or 1 (with one line saying so).
std::optional<bool> readFlag(const char* name, const char* value) {
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  if (std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0) return value[0] == '1';
  std::fprintf(stderr, "tarnwick: %s must be 0 or 1, not \"%s\"; ignored\n", name, value);
  return std::nullopt;
}

int readScale(const char* value) {
  if (value == nullptr || value[0] == '\0') return 0;
  char* end = nullptr;
  const long scale = std::strtol(value, &end, 10);
  // strtol stops at the first character it can't use, so "2x" leaves end on the x and is refused.
  // An overflowing number comes back as the limit of long and fails the range check, so the int
  // cast below loses nothing.
  if (*end != '\0' || scale < 1 || scale > MaxScale) {
    std::fprintf(stderr, "tarnwick: TARNWICK_SCALE must be a whole number from 1 to %d, not \"%s\"; ignored\n",
                 MaxScale, value);
    return 0;
  }
  return int(scale);
}

// std::getenv returns char*, so its own address doesn't fit the parameter type of
// parseSdlSettings.
const char* processEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

SdlSettings parseSdlSettings(const char* (*getenv)(const char* name)) {
  SdlSettings settings;
  settings.scale = readScale(getenv("TARNWICK_SCALE"));
  settings.smooth = readFlag("TARNWICK_SMOOTH", getenv("TARNWICK_SMOOTH")).value_or(false);
  // Kept optional, unlike smooth: an explicit 0 must stay distinct from unset.
  settings.fullscreen = readFlag("TARNWICK_FULLSCREEN", getenv("TARNWICK_FULLSCREEN"));
  if (const char* folder = getenv("TARNWICK_SCREENSHOTS"); folder != nullptr && folder[0] != '\0')
    settings.screenshotFolder = folder;
  settings.windowMemory = windowMemoryPath(getenv);
  return settings;
}

SdlSettings readSdlSettings() { return parseSdlSettings(processEnvironment); }

}  // namespace tarnwick
