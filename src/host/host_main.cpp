// The viewer's entry point: picks the host by TARNWICK_VIDEO and lets it run the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/headless/headless_host.h"
#include "host/host.h"
#include "host/long_options.h"
#include "host/sdl/sdl_host.h"
#include "process/termination.h"

using namespace tarnwick;

namespace {

struct NamedHost {
  const char* name;
  const Host& host;
};

// The hosts TARNWICK_VIDEO names; the first is the one an unset or empty TARNWICK_VIDEO runs.
const NamedHost Hosts[] = {{"sdl", SdlHost}, {"headless", HeadlessHost}};

const Host* hostNamed(const char* video) {
  if (video == nullptr || video[0] == '\0') return &Hosts[0].host;
  for (const NamedHost& named : Hosts) {
    if (std::strcmp(video, named.name) == 0) return &named.host;
  }
  return nullptr;
}

// "sdl" or "headless": the table's names, quoted, the last joined by "or".
std::string hostNames() {
  std::string names;
  const size_t count = std::size(Hosts);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += std::string("\"") + Hosts[i].name + "\"";
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  // From the first moment, before any host opens: a signal then ends the run as soon as the
  // program can act on it, and no message to a pipe whose reader went ends it by SIGPIPE.
  closeOnTerminationSignals();
  // Line by line, so that a log (a pipe or a file) holds standard output and standard error in the
  // order the lines were written.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  if (int status = answerLongOption(argc, argv); status >= 0) return status;
  const char* video = std::getenv("TARNWICK_VIDEO");
  if (const Host* host = hostNamed(video)) return runHost(*host, argc, argv);
  std::fprintf(stderr, "tarnwick: TARNWICK_VIDEO must be %s, not \"%s\"\n", hostNames().c_str(), video);
  return 2;
}
