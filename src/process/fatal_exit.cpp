#include "process/fatal_exit.h"

#include <cstdio>

#include "platform/dos.h"
#include "process/output_file.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {
struct FatalExitStateRecord {
  CleanupStep cleanup = nullptr;
};
FatalExitStateRecord FatalExitState;
constexpr const char* ProgramPrefix = "tarnwick: ";  // before each line of the program's own
}  // namespace

void setFatalCleanup(CleanupStep step) { FatalExitState.cleanup = step; }

void fatalExit(const LoadFailure& failure) {
  if (!failure.message.empty())
    std::fprintf(failure.onStandardError ? stderr : stdout, "%s%s\n", failure.ownLine ? ProgramPrefix : "",
                 failure.message.c_str());
  std::fflush(stdout);
  if (CleanupStep step = FatalExitState.cleanup) {
    FatalExitState.cleanup = nullptr;  // a failure inside the clean-up must not run it again
    step();
  }
  removePendingOutput();
  removeWorkingDirectory();
  dosExit(failure.status);
}

}  // namespace tarnwick
