#pragma once
// The XM module played once through by libxmp and encoded as Ogg Vorbis, for the web
// edition's play button.
#include <cstdint>
#include <string>
#include <vector>

#include "web_edition/module_facts.h"

namespace tarnwick {

// Renders until the module loops back or `maxSeconds` have been rendered; `facts` gets what the
// module is, as libxmp loaded it. False with `error` when libxmp can't load the module or the
// encoder fails.
bool renderModuleToOgg(const std::string& modulePath, int maxSeconds, ModuleFacts& facts, std::vector<uint8_t>& ogg,
                       std::string& error);

}  // namespace tarnwick
