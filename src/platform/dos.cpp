// DOS services: the interrupt vector table, console input over the BIOS keyboard buffer, and
// process exit with the machine's exit check.
#include "platform/dos.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/machine_internal.h"

namespace {
std::array<std::atomic<InterruptHandler>, 256> VectorTable{};
}

void dosResetVectors() {
  for (auto& entry : VectorTable) entry.store(nullptr);
  VectorTable[8].store(biosTimerHandler);
  VectorTable[9].store(biosKeyboardHandler);
}

InterruptHandler dosGetVector(uint8_t vector) { return VectorTable[vector].load(); }

void dosSetVector(uint8_t vector, InterruptHandler handler) {
  // Installing under the interrupt lock: no handler of this vector is half-way through.
  std::lock_guard lock(interruptLock());
  VectorTable[vector].store(handler);
}

bool dosInputStatus() { return biosKeyAvailable(); }

uint8_t dosReadNoEcho() {
  uint8_t character = 0;
  while (!biosTakeKey(character)) {
    // Nothing typed: the machine moves on until a key arrives. A host that is closing the
    // program sends no more keys, so the read gives up with 0 then.
    if (machineCloseRequested()) return 0;
    if (machineIsVirtual())
      machineWaitUntil(machineNanoseconds() + 10'000'000);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return character;
}

void dosExit(int status) {
  std::fflush(stdout);
  if (machineIsVirtual()) {
    const char* why = nullptr;
    if (!machineExitCheck(&why)) {
      std::fprintf(stderr, "machine check failed: %s\n", why);
      status = 70;
    }
  }
  if (auto exiting = machineHooks().exiting) exiting(status);
  std::fflush(stderr);
  std::exit(status);
}
