#pragma once
// The null host: the program on the real clock with nothing behind the stand-ins.
#include "host/host.h"

namespace tarnwick {

extern const Host NullHost;

}  // namespace tarnwick
