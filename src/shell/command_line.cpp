// The command line: the help screen and the two options, each matched by a case-insensitive prefix.
#include <cstdio>

#include "display/video_mode.h"
#include "input/input.h"
#include "platform/dos.h"
#include "process/fatal_exit.h"
#include "process/termination.h"
#include "shell/startup.h"

namespace tarnwick {

bool matchKeyword(const char* argument, const char* keyword) {
  if (!argument) return false;
  int compared = 0;
  for (; argument[compared]; ++compared) {
    if (!keyword[compared]) return false;
    char c = argument[compared];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != keyword[compared]) return false;
  }
  return compared > 0;
}

const char* const HelpScreen =
    " [Tarnwick] Issue #02\n"
    " \n"
    " /h /? -h -?       this screen\n"
    " /ns               no sound\n"
    " /m1               use 1 Mb of video memory\n"
    " \n";

namespace {

bool isHelpKeyword(const char* argument) {
  return matchKeyword(argument, "/h") || matchKeyword(argument, "-h") || matchKeyword(argument, "/?") ||
         matchKeyword(argument, "-?");
}

// An option counts in the first argument or, only if that one does not match, in the second.
bool optionGiven(const char* first, const char* second, const char* keyword) {
  return matchKeyword(first, keyword) || matchKeyword(second, keyword);
}

}  // namespace

void readCommandLine(int argc, char** argv) {
  const char* first = argc > 1 ? argv[1] : nullptr;
  const char* second = argc > 2 ? argv[2] : nullptr;
  if (isHelpKeyword(first)) {
    std::fputs(HelpScreen, stdout);
    std::fflush(stdout);
    dosDelay(2000);
    endStartupIfTerminated();               // the wait ends early on a signal, which then gives the status
    fatalExit(loadFailure("help", "", 1));  // the screen is out already
  }
  if (optionGiven(first, second, "/ns")) TimerState.SoundEnabled = 0;
  if (optionGiven(first, second, "/m1")) VideoModeState.OneMegabyteMode = true;
}

}  // namespace tarnwick
