// The keyboard handler (IRQ 1): one flag per key the viewer understands, set by the key's make
// code and cleared by its break code; every interrupt is passed on so that the BIOS buffers keys.
#include "input/input.h"
#include "platform/dos.h"
#include "platform/ports.h"

namespace tarnwick {

KeyStateRecord KeyState;

namespace {

constexpr uint8_t KeyboardInterruptVector = 9;

struct KeyboardHandlerStateRecord {
  InterruptHandler PreviousKeyboardHandler = nullptr;
};
KeyboardHandlerStateRecord KeyboardHandlerState;

constexpr uint16_t KeyboardDataPort = 0x60;
constexpr uint16_t KeyboardControlPort = 0x61;
constexpr uint16_t InterruptControllerPort = 0x20;
constexpr uint8_t EndOfInterrupt = 0x20;
constexpr uint8_t BreakBit = 0x80;
constexpr uint8_t AcknowledgeBit = 0x80;

struct KeyFlag {
  uint8_t make;
  InterruptShared<uint8_t> KeyStateRecord::*flag;
};

// S and F3 share the options flag: either make code sets it, either break code clears it.
constexpr KeyFlag KeyFlags[] = {
    {0x48, &KeyStateRecord::up},      {0x49, &KeyStateRecord::pageUp},    {0x50, &KeyStateRecord::down},
    {0x4B, &KeyStateRecord::left},    {0x4D, &KeyStateRecord::right},     {0x1C, &KeyStateRecord::enter},
    {0x01, &KeyStateRecord::escape},  {0x3C, &KeyStateRecord::exportKey}, {0x51, &KeyStateRecord::pageDown},
    {0x1F, &KeyStateRecord::options}, {0x3D, &KeyStateRecord::options},
};

// Any other byte, the E0h prefix of the grey keys included, changes nothing.
void applyScanCode(uint8_t code) {
  for (const KeyFlag& key : KeyFlags) {
    if (code == key.make) KeyState.*key.flag = 1;
    if (code == (key.make | BreakBit)) KeyState.*key.flag = 0;
  }
}

}  // namespace

static void keyboardHandler() {
  applyScanCode(inPort(KeyboardDataPort));
  const uint8_t control = inPort(KeyboardControlPort);
  outPort(KeyboardControlPort, control | AcknowledgeBit);
  outPort(KeyboardControlPort, control);
  outPort(InterruptControllerPort, EndOfInterrupt);
  KeyboardHandlerState.PreviousKeyboardHandler();
}

void installKeyboard() {
  KeyboardHandlerState.PreviousKeyboardHandler = dosGetVector(KeyboardInterruptVector);
  dosSetVector(KeyboardInterruptVector, keyboardHandler);
}

void restoreKeyboard() { dosSetVector(KeyboardInterruptVector, KeyboardHandlerState.PreviousKeyboardHandler); }

}  // namespace tarnwick
