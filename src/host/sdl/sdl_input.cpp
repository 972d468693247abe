/*
 * Turns SDL events into scan code bytes for the emulated keyboard and into calls to the mouse
 * driver. Key, button and motion events act as they are handled, while wheel steps only change a
 * counter that advanceWheel later plays out as arrow key presses, at most one make or break per
 * call. The handlers share one SdlInput, whose held-key tables decide who gets a release and keep
 * the wheel and the keyboard from releasing each other's arrow key.
 */
#include "host/sdl/sdl_input.h"

#include <SDL2/SDL_mouse.h>

#include <algorithm>

#include "host/sdl/scan_codes.h"
#include "platform/machine.h"

namespace tarnwick {

namespace {

constexpr uint16_t LeftButton = 1;
constexpr uint16_t RightButton = 2;
// A short tap: seen in two frames or more, and shorter than the menu's and the list's pace (three
// 18.2 Hz ticks, 110 ms at the least), so that each press moves them once.
constexpr uint64_t WheelHoldNanoseconds = 50'000'000;
constexpr uint64_t WheelHoldRetraces = 2;
constexpr int WheelQueueLimit = 8;

uint16_t driverButton(uint8_t sdlButton) {
  if (sdlButton == SDL_BUTTON_LEFT) return LeftButton;
  if (sdlButton == SDL_BUTTON_RIGHT) return RightButton;
  return 0;
}

void sendKey(SDL_Scancode key, bool released) {
  uint8_t bytes[2];
  const int count = keyScanBytes(key, released, bytes);
  for (int i = 0; i < count; ++i) machineKeyboardByte(bytes[i]);
}

// The driver is called only on a change, so a repeated release or giving back an idle mouse causes
// no call.
void setButtons(SdlInput& input, uint16_t buttons) {
  if (buttons == input.buttons) return;
  input.buttons = buttons;
  mouseDriverButtons(buttons);
}

// The wheel's press under way ends: its break, unless the keyboard has taken the key meanwhile.
void releaseWheelKey(SdlInput& input) {
  if (input.wheel.key != SDL_SCANCODE_UNKNOWN && !input.heldByProgram[input.wheel.key]) sendKey(input.wheel.key, true);
  input.wheel.key = SDL_SCANCODE_UNKNOWN;
}

}  // namespace

HostKey hostKeyFor(SDL_Scancode key, uint16_t modifiers) {
  if (key == SDL_SCANCODE_F11) return HostKey::ToggleFullscreen;
  if (key == SDL_SCANCODE_F12) return HostKey::Screenshot;
  // KMOD_CTRL and KMOD_ALT cover the left and right keys alike; F10 or Enter without them goes to
  // the program.
  if (key == SDL_SCANCODE_F10 && (modifiers & KMOD_CTRL) != 0) return HostKey::ReleaseMouse;
  if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT) != 0)
    return HostKey::ToggleFullscreen;
  return HostKey::None;
}

HostKey handleKeyEvent(SdlInput& input, const SDL_KeyboardEvent& event) {
  const SDL_Scancode key = event.keysym.scancode;
  if (key < 0 || key >= SDL_NUM_SCANCODES) return HostKey::None;
  if (event.type == SDL_KEYUP) {
    // A host key's release sends nothing, since the program never got its make code.
    if (input.heldByProgram[key]) sendKey(key, true);
    input.heldByProgram[key] = input.heldByHost[key] = false;
    return HostKey::None;
  }
  if (input.heldByHost[key]) return HostKey::None;  // a host key repeating
  if (!input.heldByProgram[key] && event.repeat == 0) {
    const HostKey hostKey = hostKeyFor(key, event.keysym.mod);
    if (hostKey != HostKey::None) {
      input.heldByHost[key] = true;
      return hostKey;
    }
  }
  // A press, or a repeat as one more make code, as the keyboard's typematic sends it.
  input.heldByProgram[key] = true;
  sendKey(key, false);
  return HostKey::None;
}

void handleMouseButton(SdlInput& input, const SDL_MouseButtonEvent& event) {
  // SDL's mask differs from the driver's: the right button is 4 here but 2 in `buttons`.
  const uint8_t mask = uint8_t(SDL_BUTTON(event.button));
  if (event.type == SDL_MOUSEBUTTONDOWN && !input.mouseTaken) {
    // The click that takes the mouse only focuses the window.
    input.mouseTaken = true;
    input.heldByCapture |= mask;
    SDL_SetRelativeMouseMode(SDL_TRUE);
    return;
  }
  // The program never saw this button go down, so its release is swallowed too.
  if (event.type == SDL_MOUSEBUTTONUP && (input.heldByCapture & mask) != 0) {
    input.heldByCapture &= uint8_t(~mask);
    return;
  }
  const uint16_t button = driverButton(event.button);
  if (button == 0) return;
  setButtons(input,
             event.type == SDL_MOUSEBUTTONDOWN ? uint16_t(input.buttons | button) : uint16_t(input.buttons & ~button));
}

void handleMouseMotion(SdlInput& input, const SDL_MouseMotionEvent& event, double pageUnitsPerPoint) {
  if (!input.mouseTaken) return;
  const PageStep step = scaleMotion(input.motion, event.xrel, event.yrel, pageUnitsPerPoint);
  if (step.dx != 0 || step.dy != 0) mouseDriverMove(step.dx, step.dy);
}

void handleMouseWheel(SdlInput& input, const SDL_MouseWheelEvent& event) {
  const int steps = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
  if (steps == 0) return;
  int& queued = input.wheel.queued;
  // With 5 queued, one step back leaves -1, not 4, so the direction turns at once.
  if ((queued > 0 && steps < 0) || (queued < 0 && steps > 0)) queued = 0;
  queued = std::clamp(queued + steps, -WheelQueueLimit, WheelQueueLimit);
}

void advanceWheel(SdlInput& input, uint64_t now, uint64_t retrace) {
  WheelPresses& wheel = input.wheel;
  if (wheel.key != SDL_SCANCODE_UNKNOWN) {
    // Both limits must pass: with retraces 16 ms apart, the second comes at 32 ms and is too
    // early, and the break goes out at the fourth, 64 ms.
    if (now - wheel.since < WheelHoldNanoseconds || retrace - wheel.sinceRetrace < WheelHoldRetraces) return;
    releaseWheelKey(input);
    wheel.released = true;
    wheel.sinceRetrace = retrace;
    return;
  }
  // A break sent at retrace 104 holds the next make back until 105, so the program can see the key
  // up in between.
  if (wheel.released && retrace == wheel.sinceRetrace) return;
  wheel.released = false;
  if (wheel.queued == 0) return;
  const SDL_Scancode key = wheel.queued > 0 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN;
  // The step is used up even if the keyboard holds the key, so no steps pile up to play after it
  // is let go.
  wheel.queued += wheel.queued > 0 ? -1 : 1;
  if (input.heldByProgram[key]) return;  // the keyboard's press already scrolls
  sendKey(key, false);
  wheel.key = key;
  wheel.since = now;
  wheel.sinceRetrace = retrace;
}

void releaseMouse(SdlInput& input) {
  SDL_SetRelativeMouseMode(SDL_FALSE);
  input.mouseTaken = false;
  input.heldByCapture = 0;
  input.motion = {};
  setButtons(input, 0);
}

void releaseEverything(SdlInput& input) {
  releaseMouse(input);
  // This must come before the wheel and the key table are cleared: it needs the wheel's key, and
  // if the keyboard holds that key too, it leaves the single break to the loop below.
  releaseWheelKey(input);
  input.wheel = {};
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key)
    if (input.heldByProgram[key]) sendKey(SDL_Scancode(key), true);
  input.heldByProgram = {};
  input.heldByHost = {};
}

}  // namespace tarnwick
