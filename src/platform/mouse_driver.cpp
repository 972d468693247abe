// The mouse driver: its own pointer position inside the ranges the program set, moved by the
// host, and the INT 33h functions that read and set it. The host calls from its own thread.
#include "platform/mouse_driver.h"

#include <algorithm>
#include <mutex>

#include "platform/machine_internal.h"

namespace tarnwick {

namespace {
struct Driver {
  int x, y;
  int minX, maxX, minY, maxY;
  uint16_t buttons;
};
// As after the driver's reset: the pointer in the middle of a 640x200 range.
constexpr Driver ResetDriver{320, 100, 0, 639, 0, 199, 0};
std::mutex DriverMutex;
Driver Mouse = ResetDriver;

void clampPosition() {
  Mouse.x = std::clamp(Mouse.x, Mouse.minX, Mouse.maxX);
  Mouse.y = std::clamp(Mouse.y, Mouse.minY, Mouse.maxY);
}

// Functions 7 and 8: a range given the wrong way round is taken the right way round.
void setRange(int& low, int& high, uint16_t a, uint16_t b) {
  low = std::min<int>(int16_t(a), int16_t(b));
  high = std::max<int>(int16_t(a), int16_t(b));
  clampPosition();
}
}  // namespace

void mouseDriverReset() {
  std::lock_guard lock(DriverMutex);
  Mouse = ResetDriver;
}

void mouseInterrupt(MouseRegisters& regs) {
  std::lock_guard lock(DriverMutex);
  switch (regs.ax) {
    case 3:
      regs.bx = Mouse.buttons;
      regs.cx = uint16_t(Mouse.x);
      regs.dx = uint16_t(Mouse.y);
      break;
    case 4:
      Mouse.x = int16_t(regs.cx);
      Mouse.y = int16_t(regs.dx);
      clampPosition();
      break;
    case 7:
      setRange(Mouse.minX, Mouse.maxX, regs.cx, regs.dx);
      break;
    case 8:
      setRange(Mouse.minY, Mouse.maxY, regs.cx, regs.dx);
      break;
    default:
      break;
  }
}

void mouseDriverMove(int dx, int dy) {
  std::lock_guard lock(DriverMutex);
  Mouse.x = int(std::clamp<long>(long(Mouse.x) + dx, Mouse.minX, Mouse.maxX));
  Mouse.y = int(std::clamp<long>(long(Mouse.y) + dy, Mouse.minY, Mouse.maxY));
}

void mouseDriverSetPosition(int x, int y) {
  std::lock_guard lock(DriverMutex);
  Mouse.x = x;
  Mouse.y = y;
  clampPosition();
}

void mouseDriverPosition(int& x, int& y) {
  std::lock_guard lock(DriverMutex);
  x = Mouse.x;
  y = Mouse.y;
}

void mouseDriverButtons(uint16_t buttons) {
  std::lock_guard lock(DriverMutex);
  Mouse.buttons = buttons & 3;
}

}  // namespace tarnwick
