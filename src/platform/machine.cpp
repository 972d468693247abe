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

// Runs the handler in `vector` under the interrupt lock.
static void machineRaiseInterrupt(uint8_t vector);

namespace {
using SteadyClock = std::chrono::steady_clock;

// The interval timer's input clock, and the divisor that gives the standard 18.2 Hz.
constexpr uint32_t StandardTimerDivisor = 65536;
constexpr uint64_t TimerInputHz = 1193182;

// What a boot starts afresh. The atomics are read from the timer thread and the host's thread.
struct MachineStateRecord {
  MachineClock clock = MachineClock::Virtual;
  bool booted = false;
  MachineHooks hooks{};
  std::atomic<bool> programStarted{false};
  std::atomic<bool> closeRequested{false};
  SteadyClock::time_point bootTime;
  std::atomic<uint64_t> virtualNow{0};
  // Retraces are counted from the last graphics mode set.
  std::atomic<uint64_t> retraceOrigin{0};
  // On the virtual clock, the last retrace whose hook has run.
  uint64_t retracesAnnounced = 0;
  // The retrace the last paced page copy was shown at.
  uint64_t copyRetrace = 0;
  // The timer, under TimerThreadState.lock: interrupt k after the last reprogramming falls at
  // timerBase + k * timerDivisor / 1193182 s.
  uint32_t timerDivisor = StandardTimerDivisor;
  uint64_t timerBase = 0;
  uint64_t timerTicksSinceBase = 0;
};
MachineStateRecord MachineState;

// The real clock's timer thread; it outlives boots (a boot stops it and starts another).
struct TimerThreadStateRecord {
  std::mutex lock;
  std::condition_variable changed;
  bool stop = false;
  std::thread thread;
};
TimerThreadStateRecord TimerThreadState;

// On the real clock a copy ends this long before its retrace, so that the host, looking at the
// retrace, finds it done.
constexpr uint64_t CopyLead = 1'000'000;

uint64_t timerTickTime(uint64_t base, uint64_t tick, uint32_t divisor) {
  return base + uint64_t((unsigned __int128)tick * divisor * 1'000'000'000u / TimerInputHz);
}

uint64_t nextTimerTime() {
  return timerTickTime(MachineState.timerBase, MachineState.timerTicksSinceBase + 1, MachineState.timerDivisor);
}

uint64_t retraceStart(uint64_t retrace) { return MachineState.retraceOrigin.load() + retrace * cardRefreshPeriod(); }

// Ticks that are late by more than this are dropped rather than delivered in a burst (the host
// was suspended, or a handler ran long).
constexpr uint64_t TimerCatchUpLimit = 100'000'000;

void runTimerThread() {
  std::unique_lock lock(TimerThreadState.lock);
  while (!TimerThreadState.stop) {
    uint64_t due = nextTimerTime();
    uint64_t now = machineNanoseconds();
    if (now < due) {
      TimerThreadState.changed.wait_until(lock, MachineState.bootTime + std::chrono::nanoseconds(due));
      continue;  // woken early, reprogrammed or stopped: look again
    }
    if (now - due > TimerCatchUpLimit) {
      MachineState.timerBase = now;
      MachineState.timerTicksSinceBase = 0;
    } else {
      ++MachineState.timerTicksSinceBase;
    }
    lock.unlock();
    machineRaiseInterrupt(8);
    lock.lock();
  }
}

void stopTimerThread() {
  if (!TimerThreadState.thread.joinable()) return;
  {
    std::lock_guard lock(TimerThreadState.lock);
    TimerThreadState.stop = true;
  }
  TimerThreadState.changed.notify_all();
  TimerThreadState.thread.join();
  TimerThreadState.stop = false;
}

// Virtual clock: the next event at or before `deadline`, run. False when there is none.
bool runNextVirtualEvent(uint64_t deadline) {
  uint64_t timerDue = nextTimerTime();
  uint64_t retraceDue = retraceStart(MachineState.retracesAnnounced + 1);
  uint64_t due = std::min(timerDue, retraceDue);
  if (due > deadline) return false;
  if (MachineState.hooks.waitUntil && due > MachineState.virtualNow) MachineState.hooks.waitUntil(due);
  MachineState.virtualNow = std::max(MachineState.virtualNow.load(), due);
  // At the same instant the host's events come first: they belong to the retrace being shown.
  if (retraceDue == due) {
    ++MachineState.retracesAnnounced;
    if (MachineState.hooks.retrace) MachineState.hooks.retrace(MachineState.retracesAnnounced);
  } else {
    ++MachineState.timerTicksSinceBase;
    machineRaiseInterrupt(8);
  }
  return true;
}
}  // namespace

bool machineBoot(MachineClock clock, const CardConfig& card, std::string& error) {
  stopTimerThread();
  {
    std::lock_guard lock(TimerThreadState.lock);
    resetState(MachineState);
  }
  MachineState.clock = clock;
  MachineState.booted = true;
  MachineState.bootTime = SteadyClock::now();

  dpmiReset();  // first: the card keeps its mode list in conventional memory
  if (!cardConfigure(card, error)) return false;
  portsReset();
  biosReset();
  dosResetVectors();
  mouseDriverReset();
  audioKitReset();
  if (clock == MachineClock::Real) {
    // However the process ends, the timer thread stops before the globals it uses go.
    static bool stopAtExit = (std::atexit(stopTimerThread), true);
    (void)stopAtExit;
    TimerThreadState.thread = std::thread(runTimerThread);
  }
  return true;
}

bool machineIsVirtual() { return MachineState.booted && MachineState.clock == MachineClock::Virtual; }

void machineSetHooks(const MachineHooks& hooks) { MachineState.hooks = hooks; }
const MachineHooks& machineHooks() { return MachineState.hooks; }

void machineStartProgram() {
  if (MachineState.programStarted.exchange(true)) return;
  if (MachineState.hooks.programStarted) MachineState.hooks.programStarted();
}

bool machineProgramStarted() { return MachineState.programStarted; }

void machineStartupStep() {
  if (!MachineState.programStarted && MachineState.hooks.startupStep) MachineState.hooks.startupStep();
}

bool machineClockRuns() {
  return MachineState.booted && (MachineState.clock == MachineClock::Real || MachineState.programStarted);
}

uint64_t machineNanoseconds() {
  if (MachineState.clock == MachineClock::Virtual) return MachineState.virtualNow;
  return uint64_t(
      std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - MachineState.bootTime).count());
}

uint64_t machineRetraceCount() {
  uint64_t now = machineNanoseconds();
  uint64_t origin = MachineState.retraceOrigin;
  return now < origin ? 0 : (now - origin) / cardRefreshPeriod();
}

uint32_t machineBiosTicks() { return biosTimeOfDayTicks(); }

std::recursive_mutex& interruptLock() {
  static std::recursive_mutex lock;
  return lock;
}

static void machineRaiseInterrupt(uint8_t vector) {
  std::lock_guard lock(interruptLock());
  if (InterruptHandler handler = dosGetVector(vector)) handler();
}

void machineKeyboardByte(uint8_t byte) {
  // The latch and the handler under one lock: the handler reads this byte, not a later one.
  std::lock_guard lock(interruptLock());
  portsLatchKeyboardByte(byte);
  machineRaiseInterrupt(9);
}

bool machineCloseRequested() { return MachineState.closeRequested; }
void machineRequestClose() { MachineState.closeRequested = true; }

void machineSetTimerDivisor(uint32_t divisor) {
  {
    std::lock_guard lock(TimerThreadState.lock);
    MachineState.timerDivisor = divisor;
    MachineState.timerBase = machineNanoseconds();
    MachineState.timerTicksSinceBase = 0;
  }
  TimerThreadState.changed.notify_all();
}

uint32_t machineTimerDivisor() {
  std::lock_guard lock(TimerThreadState.lock);
  return MachineState.timerDivisor;
}

void machineWaitUntil(uint64_t deadline) {
  if (MachineState.clock == MachineClock::Real) {
    std::this_thread::sleep_until(MachineState.bootTime + std::chrono::nanoseconds(deadline));
    return;
  }
  if (!MachineState.programStarted) return;
  while (runNextVirtualEvent(deadline)) {}
  if (MachineState.hooks.waitUntil && deadline > MachineState.virtualNow) MachineState.hooks.waitUntil(deadline);
  MachineState.virtualNow = std::max(MachineState.virtualNow.load(), deadline);
}

uint64_t machineCopyWait() {
  const uint64_t reached =
      MachineState.clock == MachineClock::Virtual ? MachineState.retracesAnnounced : machineRetraceCount();
  MachineState.copyRetrace = std::max(MachineState.copyRetrace, reached) + 1;
  const uint64_t lead = MachineState.clock == MachineClock::Virtual ? 1 : std::min(CopyLead, cardRefreshPeriod() / 2);
  machineWaitUntil(retraceStart(MachineState.copyRetrace) - lead);
  return MachineState.copyRetrace;
}

void machineCopyDone(uint64_t retrace) {
  if (MachineState.clock != MachineClock::Virtual || retrace <= MachineState.retracesAnnounced) return;
  MachineState.retracesAnnounced = retrace;
  if (MachineState.hooks.retrace) MachineState.hooks.retrace(retrace);
}

void machineGraphicsModeSet() {
  MachineState.retraceOrigin = machineNanoseconds();
  MachineState.retracesAnnounced = 0;
  MachineState.copyRetrace = 0;
}

// The retrace takes the first twentieth of each refresh period.
bool machineInRetrace(uint64_t time) {
  uint64_t origin = MachineState.retraceOrigin, period = cardRefreshPeriod();
  if (time < origin) return false;
  return (time - origin) % period < period / 20;
}

uint64_t machineNextRetraceChange(uint64_t time) {
  uint64_t origin = MachineState.retraceOrigin, period = cardRefreshPeriod();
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
