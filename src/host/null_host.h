#pragma once
// The null host: the program on the real clock with nothing behind the stand-ins.
#include "host/host.h"

extern const Host NullHost;
