#pragma once
// The SDL host's settings, read from the environment (never from the program's arguments):
//   TARNWICK_SCALE=N         the window's first size as N times the page (default: as large as
//                            fits the desktop)
//   TARNWICK_SMOOTH=1        smooth scaling to fill the window, instead of whole multiples with
//                            nearest-neighbour pixels
//   TARNWICK_FULLSCREEN=1    start in (desktop) fullscreen
//   TARNWICK_SCREENSHOTS=DIR where F12 writes its PNGs (default: the current directory)
#include <string>

struct SdlSettings {
  int scale = 0;  // 0: choose from the desktop
  bool smooth = false;
  bool fullscreen = false;
  std::string screenshotFolder = ".";
};

// A value that makes no sense is reported in one line on standard error and left at its default.
SdlSettings readSdlSettings();

// The parsing behind it; `getenv` stands in for the environment.
SdlSettings parseSdlSettings(const char* (*getenv)(const char* name));
