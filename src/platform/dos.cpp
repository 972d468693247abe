// DOS services: the interrupt vector table, console input over the BIOS keyboard buffer, the
// C library's delay, and process exit with the machine's exit check.
#include "platform/dos.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/machine_internal.h"

namespace tarnwick {

namespace {
struct DosStateRecord {
  std::array<std::atomic<InterruptHandler>, 256> vectorTable{};
  std::array<InterruptHandler, 256> bootVectors{};
  // Function 08h hands out a key without a character in two reads: 0, then the scan code.
  int pendingScanCode = -1;
};
DosStateRecord DosState;
}  // namespace

void dosResetVectors() {
  resetState(DosState);
  DosState.bootVectors[8] = biosTimerHandler;
  DosState.bootVectors[9] = biosKeyboardHandler;
  for (size_t v = 0; v < DosState.vectorTable.size(); ++v) DosState.vectorTable[v].store(DosState.bootVectors[v]);
}

bool dosVectorsAsBooted(const char** why) {
  static char reason[64];
  for (size_t v = 0; v < DosState.vectorTable.size(); ++v) {
    if (DosState.vectorTable[v].load() == DosState.bootVectors[v]) continue;
    std::snprintf(reason, sizeof reason, "interrupt vector %02zXh is not restored", v);
    *why = reason;
    return false;
  }
  return true;
}

InterruptHandler dosGetVector(uint8_t vector) { return DosState.vectorTable[vector].load(); }

void dosSetVector(uint8_t vector, InterruptHandler handler) {
  {
    // Under the interrupt lock: no handler of this vector is half-way through when it changes.
    std::lock_guard lock(interruptLock());
    DosState.vectorTable[vector].store(handler);
  }
  // The program installs its keyboard handler last, just before its main loop.
  if (vector == 9 && handler != DosState.bootVectors[9]) machineStartProgram();
}

bool dosInputStatus() { return DosState.pendingScanCode >= 0 || biosKeyAvailable(); }

uint8_t dosReadNoEcho() {
  if (DosState.pendingScanCode >= 0) {
    uint8_t scan = uint8_t(DosState.pendingScanCode);
    DosState.pendingScanCode = -1;
    return scan;
  }
  uint16_t key = 0;
  while (!biosTakeKey(key)) {
    // Nothing typed: wait for a key. A host that is closing the program sends none, and before
    // the main loop the virtual clock stands still, so the read gives up with 0 then.
    if (machineCloseRequested() || !machineClockRuns()) return 0;
    machineWaitUntil(machineNanoseconds() + 10'000'000);
  }
  uint8_t character = uint8_t(key & 0xFF);
  if (character == 0) DosState.pendingScanCode = key >> 8;
  return character;
}

void dosDelay(uint32_t milliseconds) { machineWaitUntil(machineNanoseconds() + uint64_t(milliseconds) * 1'000'000); }

void dosExit(int status) {
  std::fflush(stdout);
  if (machineIsVirtual()) {
    const char* why = "";
    if (!machineExitCheck(&why)) {
      std::fprintf(stderr, "machine check failed: %s\n", why);
      status = 70;
    }
  }
  machineStopTimer();
  if (auto exiting = machineHooks().exiting) exiting(status);
  std::fflush(stderr);
  std::exit(status);
}

}  // namespace tarnwick
