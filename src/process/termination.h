#pragma once

namespace tarnwick {
// Ending when asked to from outside: SIGTERM, SIGHUP or SIGINT, and an exit() called from inside a
// library (Xlib ends the process that way when its display connection breaks). Whatever the way,
// the private working directory goes and no half-written output file stays.

// The viewer: a signal asks the program to close as a closed window does, so the main loop ends
// and the normal shutdown puts the machine back; the exit status is then 128 + the signal's
// number. Start-up looks for it between items too (endStartupIfTerminated). A second signal ends
// the process at once, as the signal would without a handler, after removing the working
// directory and any half-written output. A write to a pipe that nobody reads any more is a
// failed write (EPIPE), not the end of the program by SIGPIPE. The viewer's entry point calls it
// first, before a host opens, so that no moment of the run is left to the signals' defaults.
void closeOnTerminationSignals();
// The status of the normal shutdown: 0, or 128 + the signal that asked for it.
int shutdownStatus();
// Ends start-up through fatalExit, with shutdownStatus, once a signal has asked for it.
void endStartupIfTerminated();

// A tool: a signal removes the output file being written and ends the process by that signal.
void endOnTerminationSignals();

}  // namespace tarnwick
