#pragma once
// A host: what the stand-ins of platform/ run on. Each host is one table of what differs between
// hosts (its clock, presenting pages, feeding input, audio output, its end); runHost does what is
// the same for all of them. null_host.cpp is the smallest host and reads as the contract.
//
// runHost, in this order:
// 1. open: the host's own settings and services. A status other than 0 ends the run with it (the
//    host has said why).
// 2. The card's configuration from TARNWICK_CARD and TARNWICK_REFRESH; a text that cannot be read
//    (or a card that cannot be had) ends the run with one line on standard error and status 2.
// 3. machineBoot on the host's clock, the machine's hooks from the host's, the audio kit's output.
// 4. viewerMain(argc, argv), with the program's own arguments. It never returns: every end goes
//    through dosExit, which flushes standard output, runs the exit check (virtual clock only),
//    calls ended(status) on the program's thread and then std::exit(status).
//    - A host without `run` runs the program on the calling thread and acts only from its hooks:
//      programStarted and retrace on the virtual clock (the headless host takes its input script
//      and captures there), waitUntil where the virtual clock must keep to the host's own time
//      (a single-threaded host whose program yields to what runs it while it waits).
//    - A host with `run` gets the calling thread for itself (SDL must have the main thread): the
//      program runs on a thread of its own, and `run` shows cardVisiblePage at each new retrace
//      (machineRetraceCount), feeds key bytes, mouse moves and buttons (machine.h; safe from any
//      thread) and calls machineRequestClose when the user closes it, until `end.ended`. It then
//      closes what it opened and returns the process's exit status; the program's thread waits
//      for ever after ended(status), so the process ends only from `run`.
#include <atomic>
#include <cstdint>

#include "platform/machine.h"

namespace tarnwick {

// The program's end as a host's own loop sees it.
struct ProgramEnd {
  std::atomic<bool> ended{false};
  std::atomic<int> status{0};
};

struct Host {
  MachineClock clock;
  int (*open)() = nullptr;                      // before the machine boots; 0: go on
  const HostAudio* (*audioOutput)() = nullptr;  // once it has booted; null: the kit has only "Silence"
  void (*programStarted)() = nullptr;           // virtual clock: frame 0, before its commands
  void (*retrace)(uint64_t frame) = nullptr;    // virtual clock: retrace `frame` is about to be shown
  void (*waitUntil)(uint64_t time) = nullptr;   // virtual clock: about to move on to `time` (ns)
  void (*startupStep)() = nullptr;              // virtual clock: start-up between two items of its load
  int (*run)(const ProgramEnd& end) = nullptr;  // the host's own loop; null: the program's thread is the caller's
  void (*ended)(int status) = nullptr;          // the program has ended, on its thread (a loop is woken here)
};

// Runs the program on `host`; returns only the status of a run that ends before the program
// starts or, for a host with `run`, what `run` returns.
int runHost(const Host& host, int argc, char** argv);

}  // namespace tarnwick
