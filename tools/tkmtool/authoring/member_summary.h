#pragma once
// One-line summaries of members as the viewer decodes them, for `tkmtool list`.
#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

// "160x40" (the size the viewer gives the picture), or "damaged: why".
std::string pictureSummary(uint32_t kind, std::span<const uint8_t> member);
// "48 lines" (as the viewer cuts the text), or "damaged: why".
std::string textSummary(std::span<const uint8_t> member);

}  // namespace tarnwick
