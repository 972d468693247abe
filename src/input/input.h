#pragma once
// Keyboard, timer and mouse: the interrupt handlers and their shared state, and the mouse calls.
#include <cstdint>

#include "input/interrupt_shared.h"

namespace tarnwick {

// One flag per key the viewer understands, 1 while the key is held. S and F3 share `options`.
// (`exportKey` is the F2 flag; `export` is a reserved word of the language.)
struct KeyStateRecord {
  InterruptShared<uint8_t> up, pageUp, down, left, right, enter, escape, exportKey, pageDown, options;
};
extern KeyStateRecord KeyState;

struct TimerStateRecord {
  // 18.2 Hz ticks, kept at 0..15 by the timer handler; paced actions reset it to 0.
  InterruptShared<int16_t> TickCounter;
  // 1 unless "/ns" is given; read by the timer handler on every tick.
  InterruptShared<uint8_t> SoundEnabled{1};
};
extern TimerStateRecord TimerState;

struct MouseStateRecord {
  uint16_t x, y, buttons, previousButtons;
};
extern MouseStateRecord MouseState;

void installTimer();  // vector 8 and the 70 Hz divisor 17045
void restoreTimer();  // the previous vector and the standard divisor 65536
void installKeyboard();
void restoreKeyboard();

void setMouseRange();                           // columns 0..630, rows 0..480
void readMouse();                               // function 3 into buttons, x, y
void readMouseButtons();                        // function 3, buttons only, into previousButtons
void setMousePosition(uint16_t x, uint16_t y);  // function 4

// A click / right click in this frame: buttons exactly 1 / 2 and previousButtons 0.
bool mouseClicked();
bool mouseRightClicked();

}  // namespace tarnwick
