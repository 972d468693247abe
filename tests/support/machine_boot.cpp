/*
 * Parses the card text and boots the machine with the result; the first step that fails skips the
 * next and aborts the process.
 */
#include "support/machine_boot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/card_config.h"

namespace tarnwick {

void bootWithCard(const char* card, MachineClock clock) {
  CardConfig config;
  std::string error;
  if (!parseCardConfig(card, nullptr, config, error) || !machineBoot(clock, config, error)) {
    std::fprintf(stderr, "bootWithCard: %s\n", error.c_str());
    std::abort();
  }
}

}  // namespace tarnwick
