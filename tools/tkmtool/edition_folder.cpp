/*
 * Prepares the folder for an edition and writes text files byte for byte, without changing line
 * ends.
 */
#include "edition_folder.h"

#include <cstdint>

#include "file_bytes.h"

namespace fs = std::filesystem;

bool makeEditionFolder(const fs::path& folder, std::string& error) {
  std::error_code problem;
  if (fs::exists(folder, problem) && !fs::is_empty(folder, problem)) {
    error = folder.string() + ": exists and is not empty";
    return false;
  }
  // Makes missing parents too. An existing folder isn't an error but returns false, so `problem`
  // decides.
  fs::create_directories(folder, problem);
  if (problem) error = folder.string() + ": " + problem.message();
  return !problem;
}

bool writeTextFile(const fs::path& path, const std::string& text, std::string& error) {
  return writeFileBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}
