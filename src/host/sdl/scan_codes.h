#pragma once
// Host keys by position (SDL scancodes) as the bytes a PC keyboard sends in scan code set 1:
// the make code when a key goes down (again on every typematic repeat), make + 80h when it comes
// up, each preceded by E0h for the grey keys of the enhanced keyboard.
#include <SDL2/SDL_scancode.h>

#include <cstdint>

namespace tarnwick {

struct KeyScanCode {
  uint8_t make;   // 0: the key has no set-1 code and is not passed on
  bool extended;  // sent with the E0h prefix
};

KeyScanCode keyScanCode(SDL_Scancode key);

// Writes the bytes for `key` going down (or up when `released`) into `out`; returns how many
// (0 for a key without a code, 1 or 2 otherwise).
int keyScanBytes(SDL_Scancode key, bool released, uint8_t out[2]);

}  // namespace tarnwick
