#pragma once
// The headless host: no window and no sound card, the virtual clock, an input script by frame
// number (TARNWICK_SCRIPT) and PNG captures of the visible page. The program runs on the caller's
// thread.
#include <vector>

#include "host/host.h"
#include "host/headless/script.h"

namespace tarnwick {

extern const Host HeadlessHost;

// For a host that gives the run its input as it goes (the browser page's): `commands`, ordered by
// frame, take the place of TARNWICK_SCRIPT's, and the run is not closed after the last one.
void headlessHostTakeCommands(std::vector<ScriptCommand> commands);
// One more command, at a frame no earlier than the last one's; it runs at that frame's retrace.
void headlessHostAddCommand(const ScriptCommand& command);

}  // namespace tarnwick
