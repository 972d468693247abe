#pragma once
// SHA-256 digests of whole files, as sha256sum prints them, by nettle's published interface.
#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::span<const uint8_t> bytes);

}  // namespace tarnwick
