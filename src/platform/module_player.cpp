// The module played by libxmp.
#include "platform/module_player.h"

#include <xmp.h>

namespace tarnwick {

// Holds the libxmp context from a successful load until modulePlayerRelease; mixing belongs
// between start and stop.
struct ModulePlayer {
  xmp_context context;
};

ModulePlayer* modulePlayerLoad(const uint8_t* bytes, size_t size, uint16_t& channels, const char*& why) {
  xmp_context context = xmp_create_context();
  if (!context) return why = "no memory for the player", nullptr;
  if (xmp_load_module_from_memory(context, const_cast<uint8_t*>(bytes), long(size)) != 0) {
    // The failed load left no module to release, so only the context is freed.
    xmp_free_context(context);
    return why = "not a module the player knows", nullptr;
  }
  xmp_module_info info;
  xmp_get_module_info(context, &info);
  channels = uint16_t(info.mod ? info.mod->chn : 0);
  return new ModulePlayer{context};
}

bool modulePlayerStart(ModulePlayer* player, int sampleRate) {
  // Format 0 gives signed 16-bit stereo, which the byte count in modulePlayerMix relies on.
  return xmp_start_player(player->context, sampleRate, 0) == 0;
}

bool modulePlayerMix(ModulePlayer* player, int16_t* out, int frames) {
  // The size is in bytes, four per stereo frame: 512 frames ask for 2048. Loop argument 0 disables
  // loop checking, so a repeating module plays on.
  return xmp_play_buffer(player->context, out, frames * 4, 0) == 0;
}

void modulePlayerStop(ModulePlayer* player) { xmp_end_player(player->context); }

void modulePlayerRelease(ModulePlayer* player) {
  // The module is released first, while its context still exists.
  xmp_release_module(player->context);
  xmp_free_context(player->context);
  delete player;
}

}  // namespace tarnwick
