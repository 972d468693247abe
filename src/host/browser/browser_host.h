#pragma once
// The browser host (browser build only): the headless host itself when the page gives a script
// (TARNWICK_SCRIPT), else the virtual clock held to the page's animation frames, with the page's
// canvas, input and music.
#include "host/host.h"

namespace tarnwick {

const Host& browserHost();

}  // namespace tarnwick
