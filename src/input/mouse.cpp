// The mouse driver calls: the pointer's range, the per-frame reads and the parking of the pointer.
#include "input/input.h"
#include "platform/mouse_driver.h"

namespace tarnwick {

// The frame's button test compares two reads: readMouse fills buttons and the position,
// readMouseButtons fills previousButtons. A held button reads 1 in both and is no click.
MouseStateRecord MouseState;

namespace {

constexpr uint16_t ReadPositionAndButtons = 3;
constexpr uint16_t SetPosition = 4;
constexpr uint16_t SetColumnRange = 7;
constexpr uint16_t SetRowRange = 8;
constexpr uint16_t LastColumn = 630;
constexpr uint16_t LastRow = 480;

// The driver answers in the same register block it was called with, so the returned copy holds the
// results.
MouseRegisters callMouse(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  MouseRegisters regs{function, 0, cx, dx};
  mouseInterrupt(regs);
  return regs;
}

}  // namespace

void setMouseRange() {
  // CX carries the lower bound and DX the upper.
  callMouse(SetColumnRange, 0, LastColumn);
  callMouse(SetRowRange, 0, LastRow);
}

void readMouse() {
  const MouseRegisters regs = callMouse(ReadPositionAndButtons);
  MouseState.buttons = regs.bx;
  MouseState.x = regs.cx;
  MouseState.y = regs.dx;
}

// Position is left as the last readMouse stored it.
void readMouseButtons() { MouseState.previousButtons = callMouse(ReadPositionAndButtons).bx; }

void setMousePosition(uint16_t x, uint16_t y) { callMouse(SetPosition, x, y); }

// Exact match: with both buttons down the value is 3, which counts as neither click.
bool mouseClicked() { return MouseState.buttons == 1 && MouseState.previousButtons == 0; }
bool mouseRightClicked() { return MouseState.buttons == 2 && MouseState.previousButtons == 0; }

}  // namespace tarnwick
