#pragma once
// What the stand-ins share among themselves inside the machine (not for the program or hosts).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"

namespace tarnwick {

// Starts a device's state record afresh, as its definition gives it. Its atomics cannot be assigned
// as a whole, so the record is made again in place: only while no other thread uses it (a boot,
// with the timer thread stopped and no host running the program yet).
template <typename Record>
void resetState(Record& state) {
  std::destroy_at(&state);
  std::construct_at(&state);
}

// --- machine.cpp: clock, interrupts, retrace timing ---

bool machineIsVirtual();
const MachineHooks& machineHooks();
// The program has installed its keyboard handler (frame 0): from here on the virtual clock moves.
void machineStartProgram();
bool machineProgramStarted();
// Time moves: the real clock, or the virtual clock once the program has started.
bool machineClockRuns();

// The one interrupt lock: a handler runs while it is held. A handler that chains calls the
// previous one under the same lock, so it is recursive.
std::recursive_mutex& interruptLock();

// The interval timer's channel 0 divisor (1..65536) as ports 40h/43h programmed it.
void machineSetTimerDivisor(uint32_t divisor);
uint32_t machineTimerDivisor();

// Waits until machine time reaches `deadline` (ns). Real clock: sleeps. Virtual clock: time jumps
// there, delivering on the way, in time order, the timer interrupts and the host's retrace hook;
// before the program has started, the virtual clock stands still and this returns at once.
void machineWaitUntil(uint64_t deadline);
// Ends the real clock's timer thread (at exit: no interrupt may run while the process ends).
void machineStopTimer();
// A page copied into video memory once the program runs is paced like the card's refresh: it
// ends just before the next retrace that no copy has yet been shown at, and that retrace shows
// it. machineCopyWait waits until then (the real clock sleeps, the virtual clock jumps, running
// what falls due on the way) and returns that retrace; machineCopyDone, after the copy, runs the
// host's retrace hook for it on the virtual clock.
uint64_t machineCopyWait();
void machineCopyDone(uint64_t retrace);

// Retrace timing from the card's refresh rate, counted from the last graphics mode set.
void machineGraphicsModeSet();
bool machineInRetrace(uint64_t time);
uint64_t machineNextRetraceChange(uint64_t time);  // the first time after `time` the bit flips

// --- dos.cpp ---
void dosResetVectors();
// Every vector equals its boot value, or `why` names the first that does not.
bool dosVectorsAsBooted(const char** why);

// --- bios.cpp: the handlers in vectors 8 and 9 at boot and the BIOS keyboard buffer ---
void biosTimerHandler();
void biosKeyboardHandler();
void biosReset();
// A buffered key as the BIOS keeps it: scan code in the high byte, character in the low byte
// (0 for keys without one).
bool biosKeyAvailable();
bool biosTakeKey(uint16_t& key);  // false when the buffer is empty
uint32_t biosTimeOfDayTicks();

// --- ports.cpp ---
void portsReset();
void portsLatchKeyboardByte(uint8_t byte);

// --- dpmi.cpp ---
void dpmiReset();

// --- video_bios.cpp: the card ---
// Configures the card as `config` describes it, in text mode. False, with the reason in `error`,
// when there is no room for its video memory.
bool cardConfigure(const CardConfig& config, std::string& error);
uint64_t cardRefreshPeriod();  // ns
// The card's video memory seen at physical address `physical`, or nullptr outside it.
uint8_t* cardMapPhysical(uint32_t physical, uint32_t size);

// --- mouse_driver.cpp ---
void mouseDriverReset();

// --- audio_kit.cpp ---
bool audioKitIsOpen();
void audioKitReset();  // closes whatever a previous run left open

}  // namespace tarnwick
