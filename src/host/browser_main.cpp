// The browser build's entry point: the page gives the program its arguments and, for the
// deterministic mode, TARNWICK_SCRIPT.
#include "host/host.h"

int main(int argc, char** argv) { return runBrowserHost(argc, argv); }
