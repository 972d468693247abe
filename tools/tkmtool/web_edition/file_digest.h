#pragma once
// SHA-256 digests of whole files, as sha256sum prints them, by nettle's published interface.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace tarnwick {

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::span<const uint8_t> bytes);
// Copies the first `length` bytes of the regular file `from` into the new file `to` a block at a
// time (whatever the file's size, the copy holds one block in memory), and their digest into
// `digest`. False with `error` naming the file; a file shorter than `length` is an error too.
bool copyWithDigest(const std::filesystem::path& from, const std::filesystem::path& to, uint64_t length,
                    std::string& digest, std::string& error);

}  // namespace tarnwick
