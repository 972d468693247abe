// The viewer's entry point: picks the host by TARNWICK_VIDEO and lets it run the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/headless_host.h"
#include "host/host.h"
#include "host/long_options.h"
#include "host/sdl_host.h"
#include "process/termination.h"

using namespace tarnwick;

int main(int argc, char** argv) {
  // From the first moment, before any host opens: a signal then ends the run as soon as the
  // program can act on it, and no message to a pipe whose reader went ends it by SIGPIPE.
  closeOnTerminationSignals();
  // Line by line, so that a log (a pipe or a file) holds standard output and standard error in the
  // order the lines were written.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  if (int status = answerLongOption(argc, argv); status >= 0) return status;
  const char* video = std::getenv("TARNWICK_VIDEO");
  if (video && std::strcmp(video, "headless") == 0) return runHost(HeadlessHost, argc, argv);
  if (video == nullptr || video[0] == '\0' || std::strcmp(video, "sdl") == 0) return runHost(SdlHost, argc, argv);
  std::fprintf(stderr, "tarnwick: TARNWICK_VIDEO must be \"sdl\" or \"headless\", not \"%s\"\n", video);
  return 2;
}
