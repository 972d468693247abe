#pragma once
// What a music module is, as libxmp (the module player's library) reads it (renderModuleToOgg
// gives it): for the web edition's release record and colophon.
#include <string>

namespace tarnwick {

struct ModuleFacts {
  std::string format;  // libxmp's name for it, "FastTracker v2.00 XM 1.04"
  std::string title;
  int channels = 0, patterns = 0, instruments = 0, samples = 0, orders = 0;
};

}  // namespace tarnwick
