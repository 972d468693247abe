#pragma once
// The mouse driver (INT 33h): function 3 (position and buttons), 4 (set position), 7 and 8
// (column and row ranges). The driver keeps its own position; the host moves it.
#include <cstdint>

namespace tarnwick {

struct MouseRegisters {
  uint16_t ax, bx, cx, dx;
};

void mouseInterrupt(MouseRegisters& regs);

}  // namespace tarnwick
