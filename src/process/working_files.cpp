#include "process/working_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // Also when a library ends the process through exit(), as Xlib does when its display is gone.
  static bool removedAtExit = false;
  if (!removedAtExit) removedAtExit = std::atexit(removeWorkingDirectory) == 0;
  return true;
}

std::string workingFile(const char* name) {
  // Before the directory exists (tools that use the codec on their own) names stand as they are.
  if (WorkingDirectory.empty()) return name;
  return WorkingDirectory + "/" + name;
}

std::FILE* createWorkingFile(const std::string& path) {
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (!file) close(descriptor);
  return file;
}

// Only a file that held more before is cut: a truncation costs a file system far more than a look
// at the size, and most working files are new or grow.
bool closeWorkingFile(std::FILE* file) {
  bool written = std::fflush(file) == 0 && !std::ferror(file);
  long length = std::ftell(file);
  struct stat status {};
  written = length >= 0 && fstat(fileno(file), &status) == 0 && written;
  if (written && status.st_size > length) written = ftruncate(fileno(file), length) == 0;
  return std::fclose(file) == 0 && written;
}

void removeWorkingDirectory() {
  if (WorkingDirectory.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(WorkingDirectory, error);
  WorkingDirectory.clear();
}
