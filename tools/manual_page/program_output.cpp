/*
 * Starts a program with its output led into a pipe, gathers that output until the pipe ends, and
 * only then waits for the exit status. Reading before waiting matters: a child that fills the pipe
 * would block, and waiting for it first would never end.
 */
#include "program_output.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tarnwick {


ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments, bool withErrors) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  // Both streams share one pipe, so errors appear in the output in the order they were written.
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  pid_t child = 0;
  int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end open, read would never report the end of the output.
  close(pipeEnds[1]);
  ProgramRun run;
  char buffer[4096];
  for (ssize_t got; !failed && (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      run.output.append(buffer, size_t(got));
    else if (errno != EINTR)
      break;
  }
  close(pipeEnds[0]);
  // posix_spawnp returns its error number, so this doesn't look at errno.
  if (failed) throw std::runtime_error(program + ": " + std::strerror(failed));
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  if (!WIFEXITED(status)) throw std::runtime_error(program + " did not end normally");
  run.status = WEXITSTATUS(status);
  return run;
}

std::string programOutput(const std::string& program, const std::vector<std::string>& arguments) {
  return runProgram(program, arguments).output;
}

}  // namespace tarnwick
