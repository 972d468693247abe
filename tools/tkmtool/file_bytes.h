#pragma once
// Whole files as bytes, for the tools.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// False with `error` naming the file and the reason.
bool readFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
bool writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);
// A new file next to `path` (its name in `temporary`), open for writing, with the permissions an
// ordinary new file would get; null when it can't be made.
std::FILE* createFileBeside(const std::filesystem::path& path, std::string& temporary);
// Writes a temporary file next to `path` and renames it over `path`, so that `path` is either
// the old file or the whole new one; the temporary file goes on failure.
bool replaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);
