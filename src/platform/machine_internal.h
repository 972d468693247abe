#pragma once
// What the stand-ins share among themselves inside the machine (not for the program or hosts).
#include <cstdint>
#include <mutex>

#include "platform/dos.h"
#include "platform/machine.h"

// True once machineBoot has run with the virtual clock.
bool machineIsVirtual();
// The hooks the host set (entries may be null).
const MachineHooks& machineHooks();

// The one interrupt lock: a handler runs while it is held; a handler that chains to the previous
// one runs that one under the same lock, so it is recursive.
std::recursive_mutex& interruptLock();
// Runs the handler in `vector` under the interrupt lock.
void machineRaiseInterrupt(uint8_t vector);

// The interval timer's channel 0 divisor (1..65536) as ports 40h/43h programmed it.
void machineSetTimerDivisor(uint32_t divisor);
uint32_t machineTimerDivisor();
constexpr uint32_t StandardTimerDivisor = 65536;
constexpr uint64_t TimerInputHz = 1193182;

// Waits until machine time reaches `deadline` (ns): sleeps on the real clock; on the virtual clock
// time jumps there, delivering the timer interrupts and host events due on the way in time order.
void machineWaitUntil(uint64_t deadline);

// The BIOS handlers that sit in vectors 8 and 9 at boot, and the BIOS keyboard buffer.
void biosTimerHandler();
void biosKeyboardHandler();
void biosResetState();
bool biosKeyAvailable();
bool biosTakeKey(uint8_t& character);  // false when the buffer is empty
void biosAddTimeOfDayTick();

// Vector table reset at boot.
void dosResetVectors();

// The keyboard controller's output latch (port 60h).
void portsLatchKeyboardByte(uint8_t byte);
uint8_t portsKeyboardLatch();

// True while the audio kit has a device open (the exit check wants it closed).
bool audioKitIsOpen();
