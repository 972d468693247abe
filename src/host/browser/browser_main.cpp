// The browser build's entry point: the page gives the program its arguments and, for the
// deterministic mode, TARNWICK_SCRIPT. --help and --version answer as the desktop program does.
#include "host/browser/browser_host.h"
#include "host/long_options.h"

using namespace tarnwick;

int main(int argc, char** argv) {
  if (int status = answerLongOption(argc, argv); status >= 0) return status;
  browserHostArguments(argc, argv);
  return runHost(browserHost(), argc, argv);
}
