#pragma once
// The browser host (browser build only): the headless host itself when the page gives a script
// (TARNWICK_SCRIPT), else the virtual clock held to the page's animation frames, with the page's
// canvas, input and music; the page's input is kept as the moment's record.
#include "host/host.h"

namespace tarnwick {

// The program's arguments, which the moment's record keeps.
void browserHostArguments(int argc, char** argv);
const Host& browserHost();

}  // namespace tarnwick
