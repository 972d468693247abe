#pragma once
// The headless host: no window and no sound card, the virtual clock, an input script by frame
// number (TARNWICK_SCRIPT) and PNG captures of the visible page. The program runs on the caller's
// thread.
#include "host/host.h"

namespace tarnwick {

extern const Host HeadlessHost;

}  // namespace tarnwick
