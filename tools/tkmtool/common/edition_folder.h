#pragma once
// The files of an edition folder.
#include <filesystem>
#include <string>

namespace tarnwick {

bool writeTextFile(const std::filesystem::path& path, const std::string& text, std::string& error);
// Makes the folder `path` with any missing parents; false with `error` naming it.
bool makeFolder(const std::filesystem::path& path, std::string& error);

}  // namespace tarnwick
