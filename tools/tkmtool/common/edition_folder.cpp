/*
 * Writes text files and makes folders, reporting failure through a bool and `error`; makeFolder
 * uses the error_code form of create_directories so that a file system failure doesn't throw.
 */
#include "common/edition_folder.h"

#include <cstdint>

#include "common/file_bytes.h"

namespace tarnwick {

bool writeTextFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  return writeFileBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

bool makeFolder(const std::filesystem::path& path, std::string& error) {
  std::error_code problem;
  std::filesystem::create_directories(path, problem);
  if (problem) error = path.string() + ": " + problem.message();
  return !problem;
}

}  // namespace tarnwick
