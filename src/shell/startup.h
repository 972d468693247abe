#pragma once

namespace tarnwick {
// Entry point, command line, start-up and shutdown.
// A case-insensitive (A-Z only) non-empty prefix match of `argument` against the lower-case
// `keyword`.
bool matchKeyword(const char* argument, const char* keyword);

// The help screen that "/h" shows, six lines.
extern const char* const HelpScreen;

// Reads the first two arguments: the help screen (then exit status 1), "/ns" and "/m1".
void readCommandLine(int argc, char** argv);

// The whole program: start-up, the main loop, shutdown. Returns only through dosExit.
[[noreturn]] void viewerMain(int argc, char** argv);

}  // namespace tarnwick
