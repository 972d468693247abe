/*
 * Makes a window cover its display and puts it back, through SDL's desktop full screen or by
 * moving and sizing the window itself. toggleFullscreen first checks for either kind of cover and
 * undoes it by the matching means; only an uncovered window has its place recorded and
 * windowManagerServes asked which way to go. The caller must pass the same state each time, as
 * only byHand tells of the second way.
 */
#include "host/sdl/fullscreen.h"

#include <SDL2/SDL_syswm.h>

#include <cstdio>

namespace tarnwick {

namespace {

// True unless the window is on an X server that no window manager serves: a manager owns the
// screen's WM_Sn selection or names itself on the root window. Other systems always have one.
bool windowManagerServes(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL compares this version with its own, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  char selection[32];
  std::snprintf(selection, sizeof selection, "WM_S%d", DefaultScreen(display));
  if (XGetSelectionOwner(display, XInternAtom(display, selection, False)) != None) return true;
  // True asks only for an existing atom: if no client ever created it, the property cannot be set.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  // One unit is enough, since only the property's presence counts, not its value.
  XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format, &items,
                     &after, &value);
  if (value != nullptr) XFree(value);
  return items > 0;
#else
  (void)window;
  return true;
#endif
}

}  // namespace

void toggleFullscreen(SDL_Window* window, Fullscreen& state) {
  if (state.byHand) {
    SDL_SetWindowSize(window, state.windowed.w, state.windowed.h);
    SDL_SetWindowPosition(window, state.windowed.x, state.windowed.y);
    state.byHand = false;
    return;
  }
  // The desktop flag includes the SDL_WINDOW_FULLSCREEN bit, so either kind of SDL full screen
  // matches.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window, 0);
    return;
  }
  SDL_GetWindowPosition(window, &state.windowed.x, &state.windowed.y);
  SDL_GetWindowSize(window, &state.windowed.w, &state.windowed.h);
  if (windowManagerServes(window)) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_Rect display{};
  // On failure byHand stays false and the window is left as it was.
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) return;
  SDL_SetWindowSize(window, display.w, display.h);
  SDL_SetWindowPosition(window, display.x, display.y);
  state.byHand = true;
}

bool isFullscreen(SDL_Window* window, const Fullscreen& state) {
  return state.byHand || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

}  // namespace tarnwick
