#pragma once
// The XM module played once through by libxmp and encoded as Ogg Vorbis, for the web
// edition's play button.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// Renders until the module loops back or `maxSeconds` have been rendered. False with `error`
// when libxmp can't load the module or the encoder fails.
bool renderModuleToOgg(const std::string& modulePath, int maxSeconds, std::vector<uint8_t>& ogg, std::string& error);

}  // namespace tarnwick
