#pragma once
// The hosts the program runs on. main() picks one by TARNWICK_VIDEO ("headless": the headless
// host; "sdl", empty or unset: the SDL2 host; any other value is refused with status 2) and hands it the program's own
// arguments, which the host passes on unchanged to viewerMain.
//
// How a host runs the program (both hosts):
// - machineBoot(MachineClock::Real) for the SDL host, MachineClock::Virtual for the headless one,
//   then machineSetHooks and, for the SDL host, audioKitSetOutput with its audio output.
// - viewerMain(argc, argv) never returns: every end goes through dosExit, which flushes standard
//   output, runs the exit check (headless only) and calls MachineHooks.exiting(status) on the
//   program's thread before std::exit(status).
//
// The SDL host: SDL must live on the main thread, so the program runs on a thread of its own
// (started after machineBoot). The display and the window open only when the program sets the
// graphics mode, so everything before (the help, the device line, start-up failures) needs
// neither. The main thread runs the window: it shows cardVisiblePage at each
// new retrace (machineRetraceCount), turns key events into PC scan codes for machineKeyboardByte
// (make, break = make + 80h, E0h before the grey keys, typematic repeats as repeated make codes),
// feeds mouse motion and buttons to mouseDriverMove / mouseDriverButtons, and on a window close
// calls machineRequestClose (the program then runs its normal shutdown and exits 0). All of these
// machine calls are safe from the main thread. The exiting hook runs on the program thread; it may
// hand the status to the main thread and wait there for ever (the main thread then closes SDL and
// calls std::exit(status) itself), or close what it must and return, after which dosExit exits.
// The real clock's timer thread delivers vector 8; retrace and programStarted hooks are not needed.
//
// The headless host runs the program on the main thread with the virtual clock; see
// headless_host.cpp for the script and the frame numbering. `frameDone`, when given, runs after
// each frame's script commands (the browser host shows the page and lets the page run there).
//
// The browser host (browser_host.cpp, a build of its own with emscripten) is the headless host
// on the page's one thread: with a script it is the headless host itself; without one the
// virtual clock is held to real time at each retrace, yielding to the page until the page's
// animation frames have let that much time pass.

#include <cstdint>

int runSdlHost(int argc, char** argv);
int runHeadlessHost(int argc, char** argv, void (*frameDone)(uint64_t frame) = nullptr);
int runBrowserHost(int argc, char** argv);
