#pragma once
// The one way out of the program after a failure: the failure's line, then whatever start-up has
// changed so far is put back (keyboard and timer vectors, timer rate, music, graphics mode), the
// working files and any output file still being written go, and the process ends through DOS with
// the failure's status. Every failed start-up ends here, and so does a signal that arrives during
// it.
#include "process/load_failure.h"

namespace tarnwick {

// Registers the clean-up that fatalExit runs first (start-up sets it before it changes the
// machine).
using CleanupStep = void (*)();
void setFatalCleanup(CleanupStep step);

// The line (the program's own after "tarnwick: ") on its stream, unless the message is empty.
[[noreturn]] void fatalExit(const LoadFailure& failure);

}  // namespace tarnwick
