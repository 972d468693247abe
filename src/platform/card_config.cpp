// Reading the card's configuration texts.
#include "platform/card_config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tarnwick {

namespace {
// The mode list lives in the card's ROM area with room for this many entries.
constexpr size_t MaxModes = 4096;
// 64 MiB: more than any mode here can use.
constexpr unsigned long MaxMemoryUnits = 1024;

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part, so a
// stray separator reaches the callers as an empty item, which they refuse. The parts are views
// into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// A whole unsigned number in `text` (decimal, or hexadecimal after 0x), at most `limit`.
bool readNumber(std::string_view text, unsigned long limit, unsigned long& value) {
  std::string digits(text);
  // strtoul would take a leading sign and wrap a negative number into a huge one, so signs are
  // refused first.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return false;
  // The base is explicit so that a leading zero does not mean octal: "010" is 10.
  int base = digits.starts_with("0x") || digits.starts_with("0X") ? 16 : 10;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(digits.c_str(), &end, base);
  // errno catches a number too large for unsigned long; the end check refuses trailing characters,
  // and a bare "0x", where strtoul stops at the x.
  return errno == 0 && *end == '\0' && value <= limit;
}

// "0x111:640x480x16", or "...x16r1" for the 1:5:5:5 layout.
bool readMode(std::string_view text, CardMode& mode) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  unsigned long number, width, height, bits;
  // Only the text after the colon is split, since the x of a "0x111" mode number would count as a
  // separator too.
  std::vector<std::string_view> geometry = split(text.substr(colon + 1), 'x');
  if (geometry.size() != 3) return false;
  std::string_view depth = geometry[2];
  mode.reservedBit = depth == "16r1";
  if (mode.reservedBit) depth = "16";
  // These limits make the narrowing casts below lossless. 0xFFFF is left out because it ends a VBE
  // mode list.
  if (!readNumber(text.substr(0, colon), 0xFFFE, number) || !readNumber(geometry[0], 4096, width) ||
      !readNumber(geometry[1], 4096, height) || !readNumber(depth, 32, bits))
    return false;
  if (width == 0 || height == 0) return false;
  if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  mode = {uint16_t(number), uint16_t(width), uint16_t(height), uint8_t(bits), mode.reservedBit};
  return true;
}

bool readModes(std::string_view text, std::vector<CardMode>& modes, std::string& error) {
  // A given list replaces the default modes instead of adding to them.
  modes.clear();
  for (std::string_view item : split(text, ',')) {
    CardMode mode{};
    if (!readMode(item, mode)) {
      error = "TARNWICK_CARD: \"" + std::string(item) +
              "\" is not a mode such as 0x111:640x480x16 (depth 8, 15, 16, 16r1, 24 or 32)";
      return false;
    }
    modes.push_back(mode);
  }
  if (modes.size() > MaxModes) {
    error = "TARNWICK_CARD: more than " + std::to_string(MaxModes) + " modes";
    return false;
  }
  return true;
}

// The standard card: the usual 640x480 and 800x600 modes, 4 MiB, 60 Hz.
CardConfig defaultCardConfig() {
  CardConfig config;
  config.modes = {
      {0x101, 640, 480, 8, false},  {0x103, 800, 600, 8, false},  {0x110, 640, 480, 16, true},
      {0x111, 640, 480, 16, false}, {0x112, 640, 480, 32, false}, {0x113, 800, 600, 16, true},
      {0x114, 800, 600, 16, false}, {0x115, 800, 600, 32, false},
  };
  return config;
}
}  // namespace

bool parseCardConfig(const char* card, const char* refresh, CardConfig& config, std::string& error) {
  // Parsing fills a copy, so `config` stays untouched when any item is refused.
  CardConfig result = defaultCardConfig();
  if (card && *card) {
    // Items apply from left to right, so a repeated "memory=" or "modes=" overrides the earlier
    // one. Items after "none" are still checked.
    for (std::string_view item : split(card, ';')) {
      unsigned long memory;
      if (item == "none") {
        result.vbePresent = false;
      } else if (item == "refuse") {
        result.refuseModeSet = true;
      } else if (item.starts_with("memory=")) {
        if (!readNumber(item.substr(7), MaxMemoryUnits, memory) || memory == 0) {
          error = "TARNWICK_CARD: \"" + std::string(item) + "\" needs 1 to " + std::to_string(MaxMemoryUnits) +
                  " units of 64 KiB";
          return false;
        }
        result.memoryUnits = uint16_t(memory);
      } else if (item.starts_with("modes=")) {
        // An empty "modes=" fails here, because its single empty item is not a mode.
        if (!readModes(item.substr(6), result.modes, error)) return false;
      } else {
        error = "TARNWICK_CARD: unknown item \"" + std::string(item) + "\" (none, modes=..., memory=N, refuse)";
        return false;
      }
    }
  }
  if (refresh && *refresh) {
    unsigned long hz;
    // The range test comes second: `hz` has no value when readNumber refuses the text early.
    if (!readNumber(refresh, 1000, hz) || hz < 10) {
      error = "TARNWICK_REFRESH: \"" + std::string(refresh) + "\" is not a rate of 10 to 1000 Hz";
      return false;
    }
    result.refreshHz = uint32_t(hz);
  }
  config = result;
  return true;
}

}  // namespace tarnwick
