// The PC's I/O ports as the program uses them: the interrupt controller, the interval timer's
// channel 0, the keyboard controller and the VGA input status register.
#include "platform/ports.h"

#include <atomic>
#include <mutex>

#include "platform/machine_internal.h"

namespace tarnwick {

namespace {
// The keyboard latch is written from the host's thread.
struct PortsStateRecord {
  std::atomic<uint8_t> keyboardLatch{0};
  std::atomic<uint8_t> keyboardControl{0};
  // Port 40h takes the divisor low byte first, then the high byte (access mode 3 of the control
  // byte written to 43h), under PortsStateLock.
  bool timerLowByteNext = true;
  uint8_t timerLowByte = 0;
  bool lastRetraceBit = false;
  uint64_t lastRetraceRead = 0;  // machine time of that read
};
std::mutex PortsStateLock;
PortsStateRecord PortsState;

void writeTimerControl(uint8_t value) {
  // Channel 0 (bits 7-6 = 0), low byte then high byte (bits 5-4 = 3); the counting mode is the
  // program's rate generator, which is how the channel is always run here.
  if ((value & 0xC0) != 0) return;
  std::lock_guard lock(PortsStateLock);
  PortsState.timerLowByteNext = true;
}

void writeTimerCount(uint8_t value) {
  std::lock_guard lock(PortsStateLock);
  if (PortsState.timerLowByteNext) {
    PortsState.timerLowByte = value;
    PortsState.timerLowByteNext = false;
    return;
  }
  PortsState.timerLowByteNext = true;
  uint32_t divisor = uint32_t(value) << 8 | PortsState.timerLowByte;
  machineSetTimerDivisor(divisor == 0 ? 65536 : divisor);
}

// Bit 3 of the input status: vertical retrace. A read that would give the bit the previous read
// gave, with no change in between, waits until it changes, so the program's polling loops never
// spin; after a change the read gives the bit as it is.
uint8_t readInputStatus() {
  if (!machineClockRuns()) {
    // The virtual clock stands still during start-up: each read shows the other edge.
    PortsState.lastRetraceBit = !PortsState.lastRetraceBit;
    return PortsState.lastRetraceBit ? 0x08 : 0x00;
  }
  uint64_t now = machineNanoseconds();
  bool bit = machineInRetrace(now);
  if (bit == PortsState.lastRetraceBit && machineNextRetraceChange(PortsState.lastRetraceRead) > now) {
    // The read sees the edge it waited for, even when the host woke it a little late (past a
    // short retrace): a polling loop on the real card would have caught that edge.
    machineWaitUntil(machineNextRetraceChange(now));
    bit = !bit;
    now = machineNanoseconds();
  }
  PortsState.lastRetraceBit = bit;
  PortsState.lastRetraceRead = now;
  return bit ? 0x08 : 0x00;
}
}  // namespace

void portsReset() {
  std::lock_guard lock(PortsStateLock);
  resetState(PortsState);
}

void portsLatchKeyboardByte(uint8_t byte) { PortsState.keyboardLatch = byte; }

uint8_t inPort(uint16_t port) {
  switch (port) {
    case 0x60:
      return PortsState.keyboardLatch;
    case 0x61:
      return PortsState.keyboardControl;
    case 0x3DA:
      return readInputStatus();
    default:
      return 0xFF;  // nothing answers on the bus
  }
}

void outPort(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x20:
      break;  // end of interrupt: delivery here never holds an interrupt back
    case 0x43:
      writeTimerControl(value);
      break;
    case 0x40:
      writeTimerCount(value);
      break;
    case 0x61:
      PortsState.keyboardControl = value;
      break;
    default:
      break;
  }
}

}  // namespace tarnwick
