#pragma once
// Host keyboard and mouse events into the machine: keys become scan codes at port 60h, relative
// mouse motion and buttons go to the mouse driver. F11, Alt+Enter, F12 and Ctrl+F10 are the
// host's own keys, taken only on a first press: a key that is already down (its press went to the
// program, and it repeats) stays the program's until it comes up, whatever modifier joins it.
//
// The mouse is taken (relative mode) when the window is clicked; that click is not passed on. It
// is given back with Ctrl+F10 or when the window loses focus.
//
// The wheel scrolls as the arrow keys do: each step away from the user is one press of Up, each
// step towards the user one of Down. A press is the key's make code, held for at least 50 ms of
// machine time and two retraces (a short tap: the program sees its flag in a few frames, and the
// menu and the list move once for it), then its break code for one retrace before the next press.
// Steps that come faster are queued (eight at most); a step the other way drops the queue. A key
// the keyboard holds is never pressed or released by the wheel.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include <array>
#include <cstdint>

#include "host/sdl/window_scaling.h"

namespace tarnwick {

enum class HostKey { None, ToggleFullscreen, Screenshot, ReleaseMouse };

// The host's meaning of a key going down with `modifiers` (SDL_Keymod bits), if any.
HostKey hostKeyFor(SDL_Scancode key, uint16_t modifiers);

struct WheelPresses {
  int queued = 0;                           // steps still to press: > 0 Up, < 0 Down
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;  // the key of the press under way
  bool released = false;                    // its break is sent, the next press waits
  uint64_t since = 0, sinceRetrace = 0;     // machine time and retrace of the last make or break
};

struct SdlInput {
  std::array<bool, SDL_NUM_SCANCODES> heldByHost{};     // host keys down: their release stays here too
  std::array<bool, SDL_NUM_SCANCODES> heldByProgram{};  // keys whose press went to the program
  bool mouseTaken = false;
  uint8_t heldByCapture = 0;  // SDL button mask of the click that took the mouse
  uint16_t buttons = 0;       // as the mouse driver has them: bit 0 left, bit 1 right
  PageMotion motion;
  WheelPresses wheel;
};

// Passes a program key on as scan code bytes; returns what a host key asks for.
HostKey handleKeyEvent(SdlInput& input, const SDL_KeyboardEvent& event);
void handleMouseButton(SdlInput& input, const SDL_MouseButtonEvent& event);
void handleMouseMotion(SdlInput& input, const SDL_MouseMotionEvent& event, double pageUnitsPerPoint);
void handleMouseWheel(SdlInput& input, const SDL_MouseWheelEvent& event);
// Sends the wheel's makes and breaks that are due at machine time `now` (ns), retrace `retrace`.
void advanceWheel(SdlInput& input, uint64_t now, uint64_t retrace);
// The mouse is given back and its buttons count as released.
void releaseMouse(SdlInput& input);
// Focus lost: the mouse is given back, every key the program holds is released, since its
// release will go to another window, and the wheel's press ends with its queue dropped.
void releaseEverything(SdlInput& input);

}  // namespace tarnwick
