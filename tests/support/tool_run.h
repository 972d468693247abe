#pragma once
// Runs the built tkmtool with a command line and collects what it prints.
#include <string>

struct ToolResult {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string output;  // standard output and standard error
};

// `arguments` go through the shell after TKMTOOL_BIN.
ToolResult runTkmtool(const std::string& arguments);
