// The mouse driver: its own pointer position inside the ranges the program set, moved by the
// host, and the INT 33h functions that read and set it. The host calls from its own thread.
#include "platform/mouse_driver.h"

#include <algorithm>
#include <mutex>

#include "platform/machine_internal.h"

namespace tarnwick {

namespace {
// Defaults as after the driver's reset: the pointer in the middle of a 640x200 range.
struct MouseDriverStateRecord {
  int x = 320, y = 100;
  int minX = 0, maxX = 639, minY = 0, maxY = 199;
  uint16_t buttons = 0;
};
std::mutex MouseDriverStateLock;
MouseDriverStateRecord MouseDriverState;

void clampPosition() {
  MouseDriverState.x = std::clamp(MouseDriverState.x, MouseDriverState.minX, MouseDriverState.maxX);
  MouseDriverState.y = std::clamp(MouseDriverState.y, MouseDriverState.minY, MouseDriverState.maxY);
}

// Functions 7 and 8: a range given the wrong way round is taken the right way round.
void setRange(int& low, int& high, uint16_t a, uint16_t b) {
  low = std::min<int>(int16_t(a), int16_t(b));
  high = std::max<int>(int16_t(a), int16_t(b));
  clampPosition();
}
}  // namespace

void mouseDriverReset() {
  std::lock_guard lock(MouseDriverStateLock);
  MouseDriverState = {};
}

void mouseInterrupt(MouseRegisters& regs) {
  std::lock_guard lock(MouseDriverStateLock);
  switch (regs.ax) {
    case 3:
      regs.bx = MouseDriverState.buttons;
      regs.cx = uint16_t(MouseDriverState.x);
      regs.dx = uint16_t(MouseDriverState.y);
      break;
    case 4:
      MouseDriverState.x = int16_t(regs.cx);
      MouseDriverState.y = int16_t(regs.dx);
      clampPosition();
      break;
    case 7:
      setRange(MouseDriverState.minX, MouseDriverState.maxX, regs.cx, regs.dx);
      break;
    case 8:
      setRange(MouseDriverState.minY, MouseDriverState.maxY, regs.cx, regs.dx);
      break;
    default:
      break;
  }
}

void mouseDriverMove(int dx, int dy) {
  std::lock_guard lock(MouseDriverStateLock);
  MouseDriverState.x =
      int(std::clamp<long>(long(MouseDriverState.x) + dx, MouseDriverState.minX, MouseDriverState.maxX));
  MouseDriverState.y =
      int(std::clamp<long>(long(MouseDriverState.y) + dy, MouseDriverState.minY, MouseDriverState.maxY));
}

void mouseDriverSetPosition(int x, int y) {
  std::lock_guard lock(MouseDriverStateLock);
  MouseDriverState.x = x;
  MouseDriverState.y = y;
  clampPosition();
}

void mouseDriverPosition(int& x, int& y) {
  std::lock_guard lock(MouseDriverStateLock);
  x = MouseDriverState.x;
  y = MouseDriverState.y;
}

void mouseDriverButtons(uint16_t buttons) {
  std::lock_guard lock(MouseDriverStateLock);
  MouseDriverState.buttons = buttons & 3;
}

}  // namespace tarnwick
