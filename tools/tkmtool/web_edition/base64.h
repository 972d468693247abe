#pragma once
// Base64 (RFC 4648, with padding), for what an edition carries inside its pages and scripts.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

std::string base64(const std::vector<uint8_t>& bytes);

}  // namespace tarnwick
