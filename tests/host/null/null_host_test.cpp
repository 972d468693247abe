// The hosts' shared run, seen through the null host and a host with a loop of its own: the order
// before the program starts, the card read on the host's side, the program's thread and its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/host.h"
#include "host/null/null_host.h"
#include "platform/machine.h"
#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

char Program[] = "tarnwick";
char NoSound[] = "/ns";
char Help[] = "/h";

// At the process's end, after the program's own clean-up: what the exit check of the virtual
// clock would say, said on the real clock too.
void checkMachineAtExit() {
  const char* why = "";
  if (machineExitCheck(&why)) return;
  std::fprintf(stderr, "machine check failed: %s\n", why);
  std::_Exit(70);
}

// The null host has no end of its own and no window to close; here a thread asks the program to
// close as a window would, again and again, so the request outlives the boot that clears it.
void runClosedAgainAndAgain(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) std::_Exit(127);
  std::atexit(checkMachineAtExit);
  std::thread([] {
    for (;;) {
      machineRequestClose();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }).detach();
  char* argv[] = {Program, NoSound, nullptr};
  runHost(NullHost, 2, argv);
  std::_Exit(99);  // runHost never returns once the program runs
}

TEST(NullHost, RunsTheProgramOnTheRealClockToItsOwnEnd) {
  TestFolder folder;
  writeIssue(folder.path, standardIssue());
  EXPECT_EXIT(runClosedAgainAndAgain(folder.path), testing::ExitedWithCode(0), "^$");
}

int refuse() { return 3; }

// Before the program starts: the host's own opening first, then the card's texts; either ends the
// run with its status, the card's with its reason on one line.
TEST(HostRun, EndsBeforeTheProgramWhenTheHostOrTheCardCannotStart) {
  const Host refusing{.clock = MachineClock::Virtual, .open = refuse};
  struct Case {
    const Host* host;
    const char* card;
    const char* refresh;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {&NullHost, "fast", nullptr, 2,
       "tarnwick: TARNWICK_CARD: unknown item \"fast\" (none, modes=..., memory=N, refuse)\n"},
      {&NullHost, nullptr, "sixty", 2, "tarnwick: TARNWICK_REFRESH: \"sixty\" is not a rate of 10 to 1000 Hz\n"},
      {&refusing, "fast", nullptr, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card ? c.card : c.refresh);
    c.card ? setenv("TARNWICK_CARD", c.card, 1) : unsetenv("TARNWICK_CARD");
    c.refresh ? setenv("TARNWICK_REFRESH", c.refresh, 1) : unsetenv("TARNWICK_REFRESH");
    testing::internal::CaptureStderr();
    char* argv[] = {Program, NoSound, nullptr};
    EXPECT_EQ(runHost(*c.host, 2, argv), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
  }
  unsetenv("TARNWICK_CARD");
  unsetenv("TARNWICK_REFRESH");
}

std::thread::id CallingThread;
std::atomic<bool> EndedOffTheCallingThread{false};

int loopUntilTheEnd(const ProgramEnd& end) {
  const bool onCallingThread = std::this_thread::get_id() == CallingThread;
  while (!end.ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return end.status + (onCallingThread && EndedOffTheCallingThread ? 100 : 0);
}

void ended(int) { EndedOffTheCallingThread = std::this_thread::get_id() != CallingThread; }

[[noreturn]] void runHelpOnALoopingHost() {
  const Host looping{.clock = MachineClock::Real, .run = loopUntilTheEnd, .ended = ended};
  CallingThread = std::this_thread::get_id();
  char* argv[] = {Program, Help, nullptr};
  std::_Exit(runHost(looping, 2, argv));
}

// A host with a loop keeps the calling thread; the program runs on its own, tells its end there,
// and the loop's status is the process's (the help screen ends the program with status 1).
TEST(HostRun, AHostWithALoopKeepsTheCallingThreadAndGetsTheProgramsStatus) {
  EXPECT_EXIT(runHelpOnALoopingHost(), testing::ExitedWithCode(101), "");
}

}  // namespace
