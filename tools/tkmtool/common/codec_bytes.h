#pragma once
// The member codec on memory, as the tools use it: a failed allocation throws std::bad_alloc,
// which tkmtool reports for the whole command ("not enough memory").
#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick {

std::vector<uint8_t> codecStream(std::span<const uint8_t> input);
// False when the stream ends before its end symbol; `out` then holds what was decoded.
bool expandMember(std::span<const uint8_t> stream, std::vector<uint8_t>& out);

}  // namespace tarnwick
