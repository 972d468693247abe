#pragma once
// The folder an edition is written into, and its files.
#include <filesystem>
#include <span>
#include <string>

// Makes `folder` when it is missing; false with `error` when it exists and is not empty.
bool makeEditionFolder(const std::filesystem::path& folder, std::string& error);
bool writeTextFile(const std::filesystem::path& path, const std::string& text, std::string& error);
