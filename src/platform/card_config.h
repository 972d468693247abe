#pragma once
// The card's configuration: which VBE modes it lists, its memory, whether it refuses mode sets,
// its refresh rate. Read from the TARNWICK_CARD and TARNWICK_REFRESH texts.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

struct CardMode {
  uint16_t number;
  uint16_t width, height;
  uint8_t bitsPerPixel;  // as the mode information reports it: 8, 15, 16, 24 or 32
  bool reservedBit;      // a 16-bit mode laid out 1:5:5:5 (one reserved bit)
};

struct CardConfig {
  bool vbePresent = true;
  std::vector<CardMode> modes;
  uint16_t memoryUnits = 64;  // 64 KiB units
  bool refuseModeSet = false;
  uint32_t refreshHz = 60;
};

// `card`: "none", or items separated by ';': "modes=0x111:640x480x16,0x110:640x480x16r1,...",
// "memory=N" (64 KiB units), "refuse". Items not given keep the default. `refresh`: the rate in
// Hz. Null or empty texts mean the default. False, with the reason in `error`, for a text that
// cannot be read.
bool parseCardConfig(const char* card, const char* refresh, CardConfig& config, std::string& error);

}  // namespace tarnwick
