#pragma once
// Base64 (RFC 4648), for what an edition carries inside its pages and scripts: the standard
// alphabet with padding, and the URL-safe one without it (the moment links).
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

std::string base64(const std::vector<uint8_t>& bytes);
std::string base64Url(const std::vector<uint8_t>& bytes);
// False for text that is not URL-safe base64 without padding.
bool readBase64Url(const std::string& text, std::vector<uint8_t>& bytes);

}  // namespace tarnwick
