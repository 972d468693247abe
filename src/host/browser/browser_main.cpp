// The browser build's entry point: the page gives the program its arguments and, for the
// deterministic mode, TARNWICK_SCRIPT.
#include "host/browser/browser_host.h"

namespace tarnwick {}  // namespace tarnwick

using namespace tarnwick;

int main(int argc, char** argv) { return runHost(browserHost(), argc, argv); }
