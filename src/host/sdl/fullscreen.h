#pragma once
// Full screen that works with and without a window manager. With one, the desktop-sized full
// screen of SDL, which asks the window manager for it. Without one (a bare X server) nobody would
// grant that request while SDL already drew for the whole display; there the window itself is
// moved over the whole display and sized to it, and put back again.
#include <SDL2/SDL_video.h>

namespace tarnwick {

struct Fullscreen {
  bool byHand = false;  // covering the display without a window manager
  SDL_Rect windowed{};  // where the window was before it covered the display (either way)
};

void toggleFullscreen(SDL_Window* window, Fullscreen& state);
// True while the window covers the display, either way.
bool isFullscreen(SDL_Window* window, const Fullscreen& state);

}  // namespace tarnwick
