/*
 * Answers --help and --version ahead of everything a host does: main calls this before it picks
 * one and exits with any status of 0 or more, so neither option opens a window or boots the
 * machine.
 */
#include "host/long_options.h"

#include <cstdio>
#include <cstring>

#include "shell/startup.h"

namespace tarnwick {

namespace {

// What --help adds to the help screen: the two options themselves and the user's settings.
constexpr const char* MoreHelp =
    " --help            this screen and the settings, without waiting\n"
    " --version         the version\n"
    "\n"
    "Start it in a folder that holds tkm02.dat (and tk_theme.xm for the music).\n"
    "\n"
    "Settings (environment):\n"
    "  TARNWICK_SCALE=N          the first window scale (whole multiples of 640x480)\n"
    "  TARNWICK_SMOOTH=1         smooth instead of nearest-neighbour scaling\n"
    "  TARNWICK_FULLSCREEN=1     start in full screen\n"
    "  TARNWICK_SCREENSHOTS=DIR  where F12 writes its PNG files (default: the current folder)\n"
    "  TARNWICK_REFRESH=HZ       the display's refresh rate, 10 to 1000 (default 60)\n"
    "  TARNWICK_VIDEO=headless   no window and no sound, on a virtual clock\n"
    "  SDL_RENDER_DRIVER=NAME    the renderer SDL draws the window with\n";

}  // namespace

int answerLongOption(int argc, char** argv) {
  // Started without arguments there is no argv[1] to compare; -1 lets main go on.
  if (argc < 2) return -1;
  // Only the first argument counts, matched whole and in this case.
  if (std::strcmp(argv[1], "--help") == 0) {
    // fputs adds no line end, so MoreHelp carries its own on each line.
    std::fputs(HelpScreen, stdout);
    std::fputs(MoreHelp, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("tarnwick %s\n", TARNWICK_VERSION);
    return 0;
  }
  return -1;
}

}  // namespace tarnwick
