#pragma once
// What plays the module inside the audio kit: libxmp in the native build (module_player.cpp); in
// the browser build (browser_module_player.cpp) nothing mixes, since the page plays a rendition of
// the module of its own while the kit has it playing.
#include <cstddef>
#include <cstdint>

namespace tarnwick {

struct ModulePlayer;

// The module in `bytes`, or null with the reason in `why`. `channels` receives its channel count.
ModulePlayer* modulePlayerLoad(const uint8_t* bytes, size_t size, uint16_t& channels, const char*& why);
bool modulePlayerStart(ModulePlayer* player, int sampleRate);
// Mixes `frames` interleaved 16-bit stereo frames into `out`; false when it can't.
bool modulePlayerMix(ModulePlayer* player, int16_t* out, int frames);
void modulePlayerStop(ModulePlayer* player);
void modulePlayerRelease(ModulePlayer* player);

}  // namespace tarnwick
