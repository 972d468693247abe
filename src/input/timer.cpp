// The 70 Hz timer handler (IRQ 0): drives the audio kit on every tick and passes on the ticks that
// fall due at the standard 18.2 Hz, so that the BIOS clock keeps time and TickCounter advances.
#include "input/input.h"
#include "platform/audio_kit.h"
#include "platform/dos.h"
#include "platform/ports.h"

namespace tarnwick {

TimerStateRecord TimerState;

namespace {

constexpr uint8_t TimerInterruptVector = 8;

struct TimerHandlerStateRecord {
  // The handler's phase accumulator (17,045 added per 70 Hz tick).
  InterruptShared<int32_t> TimerPhase;
  InterruptHandler PreviousTimerHandler = nullptr;
};
TimerHandlerStateRecord TimerHandlerState;

constexpr uint16_t TimerControlPort = 0x43;
constexpr uint16_t TimerChannel0Port = 0x40;
constexpr uint8_t Channel0Mode2LowHigh = 0x34;  // channel 0, low then high byte, mode 2, binary
constexpr uint16_t FastDivisor = 0x4295;        // 17045: 70.002 Hz
constexpr uint16_t InterruptControllerPort = 0x20;
constexpr uint8_t EndOfInterrupt = 0x20;
constexpr int32_t PhasePerTick = 17045;
constexpr int32_t PhaseWrap = 65536;
constexpr int16_t TickCounterCap = 15;

// A divisor of 0 stands for 65536, the standard rate.
void programTimer(uint16_t divisor) {
  outPort(TimerControlPort, Channel0Mode2LowHigh);
  outPort(TimerChannel0Port, uint8_t(divisor));
  outPort(TimerChannel0Port, uint8_t(divisor >> 8));
}

// One indivisible step, so that the main loop's reset to 0 in between is never overwritten with
// the count from before it.
void advanceTickCounter() {
  int16_t ticks = TimerState.TickCounter.value.load(std::memory_order_relaxed);
  while (ticks < TickCounterCap &&
         !TimerState.TickCounter.value.compare_exchange_weak(ticks, int16_t(ticks + 1), std::memory_order_relaxed)) {}
}

}  // namespace

static void timerHandler() {
  if (TimerState.SoundEnabled == 1) audioUpdate();
  TimerHandlerState.TimerPhase = TimerHandlerState.TimerPhase + PhasePerTick;
  if (TimerHandlerState.TimerPhase < PhaseWrap) {
    outPort(InterruptControllerPort, EndOfInterrupt);
    return;
  }
  TimerHandlerState.TimerPhase = TimerHandlerState.TimerPhase - PhaseWrap;
  TimerHandlerState.PreviousTimerHandler();  // acknowledges the interrupt controller itself
  advanceTickCounter();
}

void installTimer() {
  TimerHandlerState.PreviousTimerHandler = dosGetVector(TimerInterruptVector);
  dosSetVector(TimerInterruptVector, timerHandler);
  programTimer(FastDivisor);
}

void restoreTimer() {
  dosSetVector(TimerInterruptVector, TimerHandlerState.PreviousTimerHandler);
  programTimer(0);
}

}  // namespace tarnwick
