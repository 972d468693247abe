// The null host: a host with nothing of its own, which is why it shows what a host is. Every entry
// of the table but the clock is left empty, and each says here what the other hosts put there.
#include "host/null/null_host.h"

namespace tarnwick {

const Host NullHost = {
    // Real time, kept by the machine's timer thread; the headless host keeps virtual time.
    .clock = MachineClock::Real,
    // No settings and nothing to open; the SDL host opens its event queue, the headless host
    // reads its script.
    .open = nullptr,
    // No sound: the audio kit plays on "Silence". The SDL host hands over its audio device.
    .audioOutput = nullptr,
    // No input and no pages taken: the program draws into the card's memory and nobody looks.
    // The headless host feeds its script and takes its captures from these two on the virtual
    // clock.
    .programStarted = nullptr,
    .retrace = nullptr,
    // Time needs no pacing: on the real clock the program's waits sleep.
    .waitUntil = nullptr,
    // No loop of its own, so the program runs on the calling thread. The SDL host's window runs
    // here on the main thread while the program has a thread of its own.
    .run = nullptr,
    // The end is the program's: dosExit ends the process with its status. The SDL host wakes
    // its window here.
    .ended = nullptr,
};

}  // namespace tarnwick
