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
std::atomic<uint32_t> TimeOfDay{0};

// The BIOS buffer holds 15 keys; a key typed into a full buffer is lost (the PC beeps).
constexpr int KeyBufferSlots = 16;
std::mutex KeyBufferMutex;
uint16_t KeyBuffer[KeyBufferSlots];
int KeyHead = 0, KeyTail = 0;
bool ExtendedPrefix = false;
bool LeftShift = false, RightShift = false;

// Set-1 make codes 00h..39h to their characters, without and with shift.
constexpr char Plain[] =
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
constexpr char Shifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";
static_assert(sizeof Plain == 0x3A + 1 && sizeof Shifted == 0x3A + 1);

void storeKey(uint16_t key) {
  std::lock_guard lock(KeyBufferMutex);
  int next = (KeyTail + 1) % KeyBufferSlots;
  if (next == KeyHead) return;
  KeyBuffer[KeyTail] = key;
  KeyTail = next;
}

void translate(uint8_t code) {
  bool extended = ExtendedPrefix;
  ExtendedPrefix = false;
  bool released = code & 0x80;
  uint8_t make = code & 0x7F;
  if (!extended && make == 0x2A) LeftShift = !released;
  if (!extended && make == 0x36) RightShift = !released;
  if (released || make == 0x2A || make == 0x36 || make == 0x1D || make == 0x38) return;
  char character = 0;
  if (!extended && make < sizeof Plain - 1) character = (LeftShift || RightShift) ? Shifted[make] : Plain[make];
  storeKey(uint16_t(make << 8 | uint8_t(character)));
}
}  // namespace

void biosReset() {
  TimeOfDay = 0;
  std::lock_guard lock(KeyBufferMutex);
  KeyHead = KeyTail = 0;
  ExtendedPrefix = LeftShift = RightShift = false;
}

void biosTimerHandler() {
  uint32_t ticks = TimeOfDay.load(std::memory_order_relaxed) + 1;
  TimeOfDay.store(ticks == TicksPerDay ? 0 : ticks, std::memory_order_relaxed);
  outPort(0x20, 0x20);
}

void biosKeyboardHandler() {
  uint8_t code = inPort(0x60);
  if (code == 0xE0)
    ExtendedPrefix = true;
  else
    translate(code);
  outPort(0x20, 0x20);
}

uint32_t biosTimeOfDayTicks() { return TimeOfDay.load(std::memory_order_relaxed); }

bool biosKeyAvailable() {
  std::lock_guard lock(KeyBufferMutex);
  return KeyHead != KeyTail;
}

bool biosTakeKey(uint16_t& key) {
  std::lock_guard lock(KeyBufferMutex);
  if (KeyHead == KeyTail) return false;
  key = KeyBuffer[KeyHead];
  KeyHead = (KeyHead + 1) % KeyBufferSlots;
  return true;
}

}  // namespace tarnwick
