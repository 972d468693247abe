#pragma once
// tools/tkmtool/common: what the commands of several jobs share: whole files as bytes, RGB images
// and their PNG and JPEG forms, the archive loaded the way the viewer loads it at start-up, and the
// text and files of an edition. Nothing here knows a command; every other folder of tkmtool uses it.
//
// Whole files as bytes, for the tools.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// Whether `path` names a regular file that can be read, opened without blocking (a FIFO or a
// device where a file belongs would hang or never end); false with `error` naming it.
bool checkInputFile(const std::string& path, std::string& error);
// The whole of a regular file (checkInputFile) of at most `limit` bytes. False with `error` naming
// the file and the reason; a larger file is not read past its limit and is "more than LIMIT
// bytes, the limit for `what`".
bool readFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error,
                   uint64_t limit = UINT64_MAX, const char* what = "a file");
bool writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);
// Writes the bytes as a whole output (process/output_file.h), on the disk before it replaces
// `path`: `path` is either the old file or the whole new one.
bool replaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace tarnwick
