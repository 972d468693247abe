#pragma once
// Host keyboard and mouse events into the machine: keys become scan codes at port 60h, relative
// mouse motion and buttons go to the mouse driver. F11, Alt+Enter, F12 and Ctrl+F10 are the
// host's own keys, taken only on a first press: a key that is already down (its press went to the
// program, and it repeats) stays the program's until it comes up, whatever modifier joins it.
//
// The mouse is taken (relative mode, host cursor hidden) when the window is clicked; that click
// is not passed on. It is given back with Ctrl+F10 or when the window loses focus.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include <array>
#include <cstdint>

#include "host/window_scaling.h"

enum class HostKey { None, ToggleFullscreen, Screenshot, ReleaseMouse };

// The host's meaning of a key going down with `modifiers` (SDL_Keymod bits), if any.
HostKey hostKeyFor(SDL_Scancode key, uint16_t modifiers);

struct SdlInput {
  std::array<bool, SDL_NUM_SCANCODES> heldByHost{};     // host keys down: their release stays here too
  std::array<bool, SDL_NUM_SCANCODES> heldByProgram{};  // keys whose press went to the program
  bool mouseTaken = false;
  uint8_t heldByCapture = 0;  // SDL button mask of the click that took the mouse
  uint16_t buttons = 0;       // as the mouse driver has them: bit 0 left, bit 1 right
  PageMotion motion;
};

// Passes a program key on as scan code bytes; returns what a host key asks for.
HostKey handleKeyEvent(SdlInput& input, const SDL_KeyboardEvent& event);
void handleMouseButton(SdlInput& input, const SDL_MouseButtonEvent& event);
void handleMouseMotion(SdlInput& input, const SDL_MouseMotionEvent& event, double pageUnitsPerPoint);
// The mouse is given back and its buttons count as released.
void releaseMouse(SdlInput& input);
// Focus lost: the mouse is given back, and every key the program holds is released, since its
// release will go to another window.
void releaseEverything(SdlInput& input);
