// The machine's clock and interrupt delivery.
//
// Real clock: time is the host's steady clock since boot and a timer thread raises vector 8 at
// the programmed rate. Virtual clock: time stands still until the program has installed its
// keyboard handler, and then moves only when the program waits (a retrace read of port 3DAh,
// an unpaced page copy, a key wait); everything due on the way — timer interrupts and the host's
// retrace hook — runs on the program's thread in time order, so a run is the same on every try.
#include "platform/machine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "platform/dpmi.h"
#include "platform/machine_internal.h"

namespace tarnwick {

namespace {
using SteadyClock = std::chrono::steady_clock;

MachineClock Clock = MachineClock::Virtual;
bool Booted = false;
MachineHooks Hooks{};
std::atomic<bool> ProgramStarted{false};
std::atomic<bool> CloseRequested{false};

SteadyClock::time_point BootTime;
std::atomic<uint64_t> VirtualNow{0};

// Retraces are counted from the last graphics mode set.
std::atomic<uint64_t> RetraceOrigin{0};
// On the virtual clock, the last retrace whose hook has run.
uint64_t RetracesAnnounced = 0;
// The retrace the last paced page copy was shown at.
uint64_t CopyRetrace = 0;
// On the real clock a copy ends this long before its retrace, so that the host, looking at the
// retrace, finds it done.
constexpr uint64_t CopyLead = 1'000'000;

// The timer: interrupt k after the last reprogramming falls at TimerBase + k * divisor / 1193182 s.
std::mutex TimerMutex;
std::condition_variable TimerChanged;
uint32_t TimerDivisor = StandardTimerDivisor;
uint64_t TimerBase = 0;
uint64_t TimerTicksSinceBase = 0;
bool TimerThreadStop = false;
std::thread TimerThread;

uint64_t timerTickTime(uint64_t base, uint64_t tick, uint32_t divisor) {
  return base + uint64_t((unsigned __int128)tick * divisor * 1'000'000'000u / TimerInputHz);
}

uint64_t nextTimerTime() { return timerTickTime(TimerBase, TimerTicksSinceBase + 1, TimerDivisor); }

uint64_t retraceStart(uint64_t retrace) { return RetraceOrigin.load() + retrace * cardRefreshPeriod(); }

// Ticks that are late by more than this are dropped rather than delivered in a burst (the host
// was suspended, or a handler ran long).
constexpr uint64_t TimerCatchUpLimit = 100'000'000;

void runTimerThread() {
  std::unique_lock lock(TimerMutex);
  while (!TimerThreadStop) {
    uint64_t due = nextTimerTime();
    uint64_t now = machineNanoseconds();
    if (now < due) {
      TimerChanged.wait_until(lock, BootTime + std::chrono::nanoseconds(due));
      continue;  // woken early, reprogrammed or stopped: look again
    }
    if (now - due > TimerCatchUpLimit) {
      TimerBase = now;
      TimerTicksSinceBase = 0;
    } else {
      ++TimerTicksSinceBase;
    }
    lock.unlock();
    machineRaiseInterrupt(8);
    lock.lock();
  }
}

void stopTimerThread() {
  if (!TimerThread.joinable()) return;
  {
    std::lock_guard lock(TimerMutex);
    TimerThreadStop = true;
  }
  TimerChanged.notify_all();
  TimerThread.join();
  TimerThreadStop = false;
}

// Virtual clock: the next event at or before `deadline`, run. False when there is none.
bool runNextVirtualEvent(uint64_t deadline) {
  uint64_t timerDue = nextTimerTime();
  uint64_t retraceDue = retraceStart(RetracesAnnounced + 1);
  uint64_t due = std::min(timerDue, retraceDue);
  if (due > deadline) return false;
  if (Hooks.waitUntil && due > VirtualNow) Hooks.waitUntil(due);
  VirtualNow = std::max(VirtualNow.load(), due);
  // At the same instant the host's events come first: they belong to the retrace being shown.
  if (retraceDue == due) {
    ++RetracesAnnounced;
    if (Hooks.retrace) Hooks.retrace(RetracesAnnounced);
  } else {
    ++TimerTicksSinceBase;
    machineRaiseInterrupt(8);
  }
  return true;
}
}  // namespace

bool machineBoot(MachineClock clock, const CardConfig& card, std::string& error) {
  stopTimerThread();
  Clock = clock;
  Booted = true;
  Hooks = {};
  ProgramStarted = false;
  CloseRequested = false;
  BootTime = SteadyClock::now();
  VirtualNow = 0;
  RetraceOrigin = 0;
  RetracesAnnounced = 0;
  CopyRetrace = 0;

  dpmiReset();  // first: the card keeps its mode list in conventional memory
  if (!cardConfigure(card, error)) return false;
  portsReset();
  biosReset();
  dosResetVectors();
  mouseDriverReset();
  audioKitReset();
  {
    std::lock_guard lock(TimerMutex);
    TimerDivisor = StandardTimerDivisor;
    TimerBase = 0;
    TimerTicksSinceBase = 0;
  }
  if (clock == MachineClock::Real) {
    // However the process ends, the timer thread stops before the globals it uses go.
    static bool stopAtExit = (std::atexit(stopTimerThread), true);
    (void)stopAtExit;
    TimerThread = std::thread(runTimerThread);
  }
  return true;
}

bool machineIsVirtual() { return Booted && Clock == MachineClock::Virtual; }

void machineSetHooks(const MachineHooks& hooks) { Hooks = hooks; }
const MachineHooks& machineHooks() { return Hooks; }

void machineStartProgram() {
  if (ProgramStarted.exchange(true)) return;
  if (Hooks.programStarted) Hooks.programStarted();
}

bool machineProgramStarted() { return ProgramStarted; }

void machineStartupStep() {
  if (!ProgramStarted && Hooks.startupStep) Hooks.startupStep();
}

bool machineClockRuns() { return Booted && (Clock == MachineClock::Real || ProgramStarted); }

uint64_t machineNanoseconds() {
  if (Clock == MachineClock::Virtual) return VirtualNow;
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - BootTime).count());
}

uint64_t machineRetraceCount() {
  uint64_t now = machineNanoseconds();
  uint64_t origin = RetraceOrigin;
  return now < origin ? 0 : (now - origin) / cardRefreshPeriod();
}

uint32_t machineBiosTicks() { return biosTimeOfDayTicks(); }

std::recursive_mutex& interruptLock() {
  static std::recursive_mutex lock;
  return lock;
}

void machineRaiseInterrupt(uint8_t vector) {
  std::lock_guard lock(interruptLock());
  if (InterruptHandler handler = dosGetVector(vector)) handler();
}

void machineKeyboardByte(uint8_t byte) {
  // The latch and the handler under one lock: the handler reads this byte, not a later one.
  std::lock_guard lock(interruptLock());
  portsLatchKeyboardByte(byte);
  machineRaiseInterrupt(9);
}

bool machineCloseRequested() { return CloseRequested; }
void machineRequestClose() { CloseRequested = true; }

void machineSetTimerDivisor(uint32_t divisor) {
  {
    std::lock_guard lock(TimerMutex);
    TimerDivisor = divisor;
    TimerBase = machineNanoseconds();
    TimerTicksSinceBase = 0;
  }
  TimerChanged.notify_all();
}

uint32_t machineTimerDivisor() {
  std::lock_guard lock(TimerMutex);
  return TimerDivisor;
}

void machineWaitUntil(uint64_t deadline) {
  if (Clock == MachineClock::Real) {
    std::this_thread::sleep_until(BootTime + std::chrono::nanoseconds(deadline));
    return;
  }
  if (!ProgramStarted) return;
  while (runNextVirtualEvent(deadline)) {}
  if (Hooks.waitUntil && deadline > VirtualNow) Hooks.waitUntil(deadline);
  VirtualNow = std::max(VirtualNow.load(), deadline);
}

uint64_t machineCopyWait() {
  const uint64_t reached = Clock == MachineClock::Virtual ? RetracesAnnounced : machineRetraceCount();
  CopyRetrace = std::max(CopyRetrace, reached) + 1;
  const uint64_t lead = Clock == MachineClock::Virtual ? 1 : std::min(CopyLead, cardRefreshPeriod() / 2);
  machineWaitUntil(retraceStart(CopyRetrace) - lead);
  return CopyRetrace;
}

void machineCopyDone(uint64_t retrace) {
  if (Clock != MachineClock::Virtual || retrace <= RetracesAnnounced) return;
  RetracesAnnounced = retrace;
  if (Hooks.retrace) Hooks.retrace(retrace);
}

void machineGraphicsModeSet() {
  RetraceOrigin = machineNanoseconds();
  RetracesAnnounced = 0;
  CopyRetrace = 0;
}

// The retrace takes the first twentieth of each refresh period.
bool machineInRetrace(uint64_t time) {
  uint64_t origin = RetraceOrigin, period = cardRefreshPeriod();
  if (time < origin) return false;
  return (time - origin) % period < period / 20;
}

uint64_t machineNextRetraceChange(uint64_t time) {
  uint64_t origin = RetraceOrigin, period = cardRefreshPeriod();
  if (time < origin) return origin;
  uint64_t start = origin + (time - origin) / period * period;
  return machineInRetrace(time) ? start + period / 20 : start + period;
}

bool machineExitCheck(const char** why) {
  if (!dosVectorsAsBooted(why)) return false;
  if (machineTimerDivisor() != StandardTimerDivisor) {
    *why = "the timer rate is not back at its standard divisor 65536";
    return false;
  }
  if (audioKitIsOpen()) {
    *why = "the audio kit is still open";
    return false;
  }
  return true;
}

void machineStopTimer() { stopTimerThread(); }

}  // namespace tarnwick
