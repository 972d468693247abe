#include "process/termination.h"

#include <csignal>

#include "platform/machine.h"
#include "process/fatal_exit.h"
#include "process/output_file.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {

constexpr int TerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

struct TerminationStateRecord {
  volatile std::sig_atomic_t caughtSignal = 0;
};
TerminationStateRecord TerminationState;

// The default action of the signal, now: only async-signal-safe calls.
void endBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The second signal ends the process at once, but still leaves nothing of the run behind.
void askToClose(int signal) {
  if (TerminationState.caughtSignal != 0) {
    removePendingOutput();
    removeWorkingDirectoryNow();
    endBySignal(signal);
  }
  TerminationState.caughtSignal = signal;
  machineRequestClose();  // a lock-free atomic store
}

void removeOutputAndEnd(int signal) {
  removePendingOutput();
  endBySignal(signal);
}

void catchTerminationSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes under way simply go on
  for (int signal : TerminationSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

// A write to a pipe whose reader has gone (standard output, say) fails with EPIPE instead.
void closeOnTerminationSignals() {
  catchTerminationSignals(askToClose);
  std::signal(SIGPIPE, SIG_IGN);
}

int shutdownStatus() { return TerminationState.caughtSignal == 0 ? 0 : 128 + TerminationState.caughtSignal; }

void endStartupIfTerminated() {
  if (TerminationState.caughtSignal != 0) fatalExit(loadFailure("signal", "", shutdownStatus()));
}

void endOnTerminationSignals() { catchTerminationSignals(removeOutputAndEnd); }

}  // namespace tarnwick
