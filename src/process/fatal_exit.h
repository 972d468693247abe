#pragma once

namespace tarnwick {
// The one way out of the program after a failure: whatever start-up has changed so far is put
// back (keyboard and timer vectors, timer rate, music, graphics mode), the working files and any
// output file still being written go, and the process ends through DOS with the given status.

// Registers the clean-up that fatalExit runs first (start-up sets it before it changes the
// machine).
using CleanupStep = void (*)();
void setFatalCleanup(CleanupStep step);

[[noreturn]] void fatalExit(int status);

// A start-up step that cannot go on: prints `message` as one line on standard output, then
// fatalExit with status 1.
[[noreturn]] void failStartup(const char* message);

}  // namespace tarnwick
