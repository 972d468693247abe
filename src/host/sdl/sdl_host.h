#pragma once
// The SDL2 host: the window, its keys and mouse and the audio output on the main thread, the
// program on a thread of its own, the real clock.
#include "host/host.h"

namespace tarnwick {

extern const Host SdlHost;

}  // namespace tarnwick
