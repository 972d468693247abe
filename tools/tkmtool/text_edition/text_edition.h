#pragma once
// The text edition of the loaded issue: every article as UTF-8 text and index.txt.
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {

// Writes articles 0 to textCount - 1 into the new or empty `folder`; `names` gets each article's
// file name there. False with `error` when a file can't be written.
bool writeTextEdition(const std::filesystem::path& folder, int textCount, std::vector<std::string>& names,
                      std::string& error);

}  // namespace tarnwick
