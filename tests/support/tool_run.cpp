/*
 * Runs a shell command through a pipe, reading its output to the end before pclose collects the
 * exit status. runTkmtool builds on runCommand by prefixing the tool's path and merging standard
 * error.
 */
#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace tarnwick {

ToolResult runCommand(const std::string& command) {
  ToolResult result;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ToolResult runTkmtool(const std::string& arguments) {
  return runCommand(std::string(TKMTOOL_BIN) + " " + arguments + " 2>&1");
}

}  // namespace tarnwick
