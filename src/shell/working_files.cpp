#include "shell/working_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
std::string WorkingDirectory;
}

bool makeWorkingDirectory() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "tarnwick-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  WorkingDirectory = pattern;
  return true;
}

std::string workingFile(const char* name) {
  // Before the directory exists (tools that use the codec on their own) names stand as they are.
  if (WorkingDirectory.empty()) return name;
  return WorkingDirectory + "/" + name;
}

void removeWorkingDirectory() {
  if (WorkingDirectory.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(WorkingDirectory, error);
  WorkingDirectory.clear();
}
