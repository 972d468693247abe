#pragma once
// The SDL host's settings, read from the environment (never from the program's arguments):
//   TARNWICK_SCALE=N         the window's first size as N times the page (default: as large as
//                            fits the desktop)
//   TARNWICK_SMOOTH=1        smooth scaling to fill the window, instead of whole multiples with
//                            nearest-neighbour pixels
//   TARNWICK_FULLSCREEN=1    start in (desktop) fullscreen; 0: in a window
//   TARNWICK_SCREENSHOTS=DIR where F12 writes its PNGs (default: the current directory)
// and where the window's place is remembered (XDG_CONFIG_HOME, HOME; see window_memory.h). The
// scale and the full-screen setting, where given, win over what is remembered.
#include <optional>
#include <string>

namespace tarnwick {

struct SdlSettings {
  int scale = 0;  // 0: as remembered, or chosen from the desktop
  bool smooth = false;
  std::optional<bool> fullscreen;  // unset: as remembered
  std::string screenshotFolder = ".";
  std::string windowMemory;  // the file the window's place is remembered in; empty: none
};

// A value that makes no sense is reported in one line on standard error and left at its default.
SdlSettings readSdlSettings();

// The parsing behind it; `getenv` stands in for the environment.
SdlSettings parseSdlSettings(const char* (*getenv)(const char* name));

}  // namespace tarnwick
