// The PC's I/O ports as the program uses them: the interrupt controller, the interval timer's
// channel 0, the keyboard controller and the VGA input status register.
#include "platform/ports.h"

#include <atomic>
#include <mutex>

#include "platform/machine_internal.h"

namespace tarnwick {

namespace {
std::atomic<uint8_t> KeyboardLatch{0};
std::atomic<uint8_t> KeyboardControl{0};

// Port 40h takes the divisor low byte first, then the high byte (access mode 3 of the control
// byte written to 43h).
std::mutex TimerPortMutex;
bool TimerLowByteNext = true;
uint8_t TimerLowByte = 0;

bool LastRetraceBit = false;
uint64_t LastRetraceRead = 0;  // machine time of that read

void writeTimerControl(uint8_t value) {
  // Channel 0 (bits 7-6 = 0), low byte then high byte (bits 5-4 = 3); the counting mode is the
  // program's rate generator, which is how the channel is always run here.
  if ((value & 0xC0) != 0) return;
  std::lock_guard lock(TimerPortMutex);
  TimerLowByteNext = true;
}

void writeTimerCount(uint8_t value) {
  std::lock_guard lock(TimerPortMutex);
  if (TimerLowByteNext) {
    TimerLowByte = value;
    TimerLowByteNext = false;
    return;
  }
  TimerLowByteNext = true;
  uint32_t divisor = uint32_t(value) << 8 | TimerLowByte;
  machineSetTimerDivisor(divisor == 0 ? 65536 : divisor);
}

// Bit 3 of the input status: vertical retrace. A read that would give the bit the previous read
// gave, with no change in between, waits until it changes, so the program's polling loops never
// spin; after a change the read gives the bit as it is.
uint8_t readInputStatus() {
  if (!machineClockRuns()) {
    // The virtual clock stands still during start-up: each read shows the other edge.
    LastRetraceBit = !LastRetraceBit;
    return LastRetraceBit ? 0x08 : 0x00;
  }
  uint64_t now = machineNanoseconds();
  bool bit = machineInRetrace(now);
  if (bit == LastRetraceBit && machineNextRetraceChange(LastRetraceRead) > now) {
    // The read sees the edge it waited for, even when the host woke it a little late (past a
    // short retrace): a polling loop on the real card would have caught that edge.
    machineWaitUntil(machineNextRetraceChange(now));
    bit = !bit;
    now = machineNanoseconds();
  }
  LastRetraceBit = bit;
  LastRetraceRead = now;
  return bit ? 0x08 : 0x00;
}
}  // namespace

void portsReset() {
  KeyboardLatch = 0;
  KeyboardControl = 0;
  TimerLowByteNext = true;
  LastRetraceBit = false;
  LastRetraceRead = 0;
}

void portsLatchKeyboardByte(uint8_t byte) { KeyboardLatch = byte; }

uint8_t inPort(uint16_t port) {
  switch (port) {
    case 0x60:
      return KeyboardLatch;
    case 0x61:
      return KeyboardControl;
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
      KeyboardControl = value;
      break;
    default:
      break;
  }
}

}  // namespace tarnwick
