#pragma once
// PC I/O ports: 20h interrupt controller, 40h/43h interval timer channel 0, 60h/61h keyboard
// controller, 3DAh VGA input status (bit 3: vertical retrace). A read of 3DAh that would return
// the same retrace bit as the previous read sleeps until the bit changes, so waiting never spins.
#include <cstdint>

namespace tarnwick {

uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

}  // namespace tarnwick
