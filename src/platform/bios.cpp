// The BIOS handlers that sit in vectors 8 and 9 before the program installs its own: the timer
// one keeps the time-of-day count, the keyboard one turns scan codes into keys in the BIOS
// keyboard buffer (which DOS functions 0Bh and 08h read).
#include <atomic>
#include <mutex>

#include "platform/machine_internal.h"
#include "platform/ports.h"

namespace tarnwick {

namespace {
// Ticks in a day at 18.2 Hz; the count starts again at midnight.
constexpr uint32_t TicksPerDay = 0x1800B0;
// The BIOS buffer holds 15 keys; a key typed into a full buffer is lost (the PC beeps).
constexpr int KeyBufferSlots = 16;

struct BiosStateRecord {
  std::atomic<uint32_t> timeOfDay{0};
  uint16_t keyBuffer[KeyBufferSlots]{};  // the buffer and its ends under BiosStateLock
  int keyHead = 0, keyTail = 0;
  bool extendedPrefix = false;
  bool leftShift = false, rightShift = false;
};
std::mutex BiosStateLock;
BiosStateRecord BiosState;

// Set-1 make codes 00h..39h to their characters, without and with shift.
constexpr char Plain[] =
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
constexpr char Shifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";
static_assert(sizeof Plain == 0x3A + 1 && sizeof Shifted == 0x3A + 1);

void storeKey(uint16_t key) {
  std::lock_guard lock(BiosStateLock);
  int next = (BiosState.keyTail + 1) % KeyBufferSlots;
  if (next == BiosState.keyHead) return;
  BiosState.keyBuffer[BiosState.keyTail] = key;
  BiosState.keyTail = next;
}

void translate(uint8_t code) {
  bool extended = BiosState.extendedPrefix;
  BiosState.extendedPrefix = false;
  bool released = code & 0x80;
  uint8_t make = code & 0x7F;
  if (!extended && make == 0x2A) BiosState.leftShift = !released;
  if (!extended && make == 0x36) BiosState.rightShift = !released;
  if (released || make == 0x2A || make == 0x36 || make == 0x1D || make == 0x38) return;
  char character = 0;
  if (!extended && make < sizeof Plain - 1)
    character = (BiosState.leftShift || BiosState.rightShift) ? Shifted[make] : Plain[make];
  storeKey(uint16_t(make << 8 | uint8_t(character)));
}
}  // namespace

void biosReset() {
  std::lock_guard lock(BiosStateLock);
  resetState(BiosState);
}

void biosTimerHandler() {
  uint32_t ticks = BiosState.timeOfDay.load(std::memory_order_relaxed) + 1;
  BiosState.timeOfDay.store(ticks == TicksPerDay ? 0 : ticks, std::memory_order_relaxed);
  outPort(0x20, 0x20);
}

void biosKeyboardHandler() {
  uint8_t code = inPort(0x60);
  if (code == 0xE0)
    BiosState.extendedPrefix = true;
  else
    translate(code);
  outPort(0x20, 0x20);
}

uint32_t biosTimeOfDayTicks() { return BiosState.timeOfDay.load(std::memory_order_relaxed); }

bool biosKeyAvailable() {
  std::lock_guard lock(BiosStateLock);
  return BiosState.keyHead != BiosState.keyTail;
}

bool biosTakeKey(uint16_t& key) {
  std::lock_guard lock(BiosStateLock);
  if (BiosState.keyHead == BiosState.keyTail) return false;
  key = BiosState.keyBuffer[BiosState.keyHead];
  BiosState.keyHead = (BiosState.keyHead + 1) % KeyBufferSlots;
  return true;
}

}  // namespace tarnwick
