#include "process/working_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace {
std::string WorkingDirectory;

// The paths removeWorkingDirectoryNow removes, laid out before any signal can ask for them: the
// working files, then the directory. Set only while the directory exists.
constexpr size_t PathCapacity = 4096;
constexpr size_t WorkingFileCount = std::size(WorkingFileNames);
char SignalSafePaths[WorkingFileCount + 1][PathCapacity];
volatile std::sig_atomic_t SignalSafePathsSet = 0;

void noteSignalSafePaths() {
  SignalSafePathsSet = 0;
  for (size_t i = 0; i <= WorkingFileCount; ++i) {
    const std::string path = i < WorkingFileCount ? workingFile(WorkingFileNames[i]) : WorkingDirectory;
    if (path.size() >= PathCapacity) return;
    std::memcpy(SignalSafePaths[i], path.c_str(), path.size() + 1);
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  SignalSafePathsSet = 1;
}
}  // namespace

bool makeWorkingDirectory() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "tarnwick-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  WorkingDirectory = pattern;
  noteSignalSafePaths();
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

// The signal-safe paths stay set until the directory is gone: a second signal may come while it
// is being removed.
void removeWorkingDirectory() {
  if (WorkingDirectory.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(WorkingDirectory, error);
  SignalSafePathsSet = 0;
  WorkingDirectory.clear();
}

void removeWorkingDirectoryNow() {
  if (!SignalSafePathsSet) return;
  for (size_t i = 0; i < WorkingFileCount; ++i) unlink(SignalSafePaths[i]);
  rmdir(SignalSafePaths[WorkingFileCount]);
}
