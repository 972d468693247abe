#pragma once
// Runs a command, or the built tkmtool with a command line, and collects what it prints.
#include <string>

namespace tarnwick {

struct ToolResult {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string output;  // standard output and standard error
};

// `command` goes through the shell; only its standard output is collected.
ToolResult runCommand(const std::string& command);
// `arguments` go through the shell after TKMTOOL_BIN; standard error is collected too.
ToolResult runTkmtool(const std::string& arguments);

}  // namespace tarnwick
