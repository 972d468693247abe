#pragma once
// Runs a program with arguments (no shell in between) and collects what it writes.
#include <string>
#include <vector>

namespace tarnwick {

struct ProgramRun {
  int status = 0;      // the exit status
  std::string output;  // standard output, and standard error too where asked for
};

// Throws std::runtime_error when the program can't be started or is ended by a signal.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments, bool withErrors = false);

// What the program writes on standard output, whatever its exit status (a help screen may end with
// a non-zero one).
std::string programOutput(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace tarnwick
