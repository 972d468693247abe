// The browser build's module player: the page plays the edition's rendition of the module, so the
// kit only needs to know the module is one and how many channels it has (an XM file's header
// says). Nothing is mixed.
#include <cstring>

#include "platform/module_player.h"

namespace tarnwick {

struct ModulePlayer {};

namespace {
constexpr char XmSignature[] = "Extended Module: ";
constexpr size_t XmChannelsOffset = 68;
}  // namespace

ModulePlayer* modulePlayerLoad(const uint8_t* bytes, size_t size, uint16_t& channels, const char*& why) {
  if (size < XmChannelsOffset + 2 || std::memcmp(bytes, XmSignature, sizeof XmSignature - 1) != 0)
    return why = "not a module the player knows", nullptr;
  channels = uint16_t(bytes[XmChannelsOffset] | bytes[XmChannelsOffset + 1] << 8);
  return new ModulePlayer{};
}

bool modulePlayerStart(ModulePlayer*, int) { return true; }
bool modulePlayerMix(ModulePlayer*, int16_t*, int) { return false; }
void modulePlayerStop(ModulePlayer*) {}
void modulePlayerRelease(ModulePlayer* player) { delete player; }

}  // namespace tarnwick
