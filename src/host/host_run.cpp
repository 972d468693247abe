// What every host does the same way: the boot order, the card, the hooks, the program's thread.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/host.h"
#include "platform/card_config.h"
#include "shell/startup.h"

namespace tarnwick {

namespace {
struct HostRunStateRecord {
  const Host* running = nullptr;
  ProgramEnd end;
};
HostRunStateRecord HostRunState;

void programExiting(int status) {
  HostRunState.end.status = status;
  HostRunState.end.ended = true;
  if (HostRunState.running->ended) HostRunState.running->ended(status);
  if (HostRunState.running->run == nullptr) return;
  // The host's loop ends the process; the program's thread waits for that.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

bool bootMachine(MachineClock clock) {
  CardConfig card;
  std::string error;
  if (!parseCardConfig(std::getenv("TARNWICK_CARD"), std::getenv("TARNWICK_REFRESH"), card, error) ||
      !machineBoot(clock, card, error)) {
    std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
    return false;
  }
  return true;
}
}  // namespace

int runHost(const Host& host, int argc, char** argv) {
  if (host.open)
    if (int status = host.open(); status != 0) return status;
  if (!bootMachine(host.clock)) return 2;
  HostRunState.running = &host;
  HostRunState.end.ended = false;
  HostRunState.end.status = 0;
  machineSetHooks({host.programStarted, host.retrace, programExiting, host.waitUntil, host.startupStep});
  if (host.audioOutput)
    if (const HostAudio* output = host.audioOutput()) audioKitSetOutput(output);
  if (host.run == nullptr) viewerMain(argc, argv);
  std::thread([argc, argv] { viewerMain(argc, argv); }).detach();
  return host.run(HostRunState.end);
}

}  // namespace tarnwick
