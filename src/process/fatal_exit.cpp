#include "process/fatal_exit.h"

#include <cstdio>

#include "platform/dos.h"
#include "process/output_file.h"
#include "process/working_files.h"

namespace {
CleanupStep FatalCleanup = nullptr;
}

void setFatalCleanup(CleanupStep step) { FatalCleanup = step; }

void fatalExit(int status) {
  std::fflush(stdout);
  if (CleanupStep step = FatalCleanup) {
    FatalCleanup = nullptr;  // a failure inside the clean-up must not run it again
    step();
  }
  removePendingOutput();
  removeWorkingDirectory();
  dosExit(status);
}

void failStartup(const char* message) {
  std::printf("tarnwick: %s\n", message);
  fatalExit(1);
}
