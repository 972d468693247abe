#include "process/working_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "process/signal_safe_path.h"

namespace tarnwick {

namespace {

constexpr int WorkingFileCount = sizeof WorkingFileNames / sizeof WorkingFileNames[0];
struct WorkingFilesStateRecord {
  std::string workingDirectory;
  int memoryFiles[WorkingFileCount] = {-1, -1, -1};  // by WorkingFileNames, when kept in memory
  // The paths removeWorkingDirectoryNow removes, laid out before any signal can ask for them: the
  // working files, then the directory. Set only while the directory exists.
  SignalSafePath signalSafePaths[WorkingFileCount + 1];
};
WorkingFilesStateRecord WorkingFilesState;

// The working file in memory that `path` names, or -1.
int memoryFile(const std::string& path) {
  for (int i = 0; i < WorkingFileCount; ++i)
    if (WorkingFilesState.memoryFiles[i] >= 0 && path == WorkingFileNames[i]) return WorkingFilesState.memoryFiles[i];
  return -1;
}

// A new descriptor of a working file in memory, at its start; -1 when it can't be had.
int fromStart(int memory) {
  if (lseek(memory, 0, SEEK_SET) != 0) return -1;
  return fcntl(memory, F_DUPFD_CLOEXEC, 0);
}

std::FILE* streamOf(int descriptor, const char* mode) {
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, mode);
  if (!file) close(descriptor);
  return file;
}

void noteSignalSafePaths() {
  for (int i = 0; i <= WorkingFileCount; ++i)
    WorkingFilesState.signalSafePaths[i].note(i < WorkingFileCount ? workingFile(WorkingFileNames[i])
                                                                   : WorkingFilesState.workingDirectory);
}

}  // namespace

bool makeWorkingDirectory() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "tarnwick-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  WorkingFilesState.workingDirectory = pattern;
  noteSignalSafePaths();
  // Also when a library ends the process through exit(), as Xlib does when its display is gone.
  static bool removedAtExit = false;
  if (!removedAtExit) removedAtExit = std::atexit(removeWorkingDirectory) == 0;
  return true;
}

bool keepWorkingFilesInMemory() {
  for (int i = 0; i < WorkingFileCount; ++i)
    if (WorkingFilesState.memoryFiles[i] < 0 &&
        (WorkingFilesState.memoryFiles[i] = memfd_create(WorkingFileNames[i], MFD_CLOEXEC)) < 0)
      return false;
  return true;
}

std::string workingFile(const char* name) {
  // Before the directory exists (tools that use the codec on their own) names stand as they are.
  if (WorkingFilesState.workingDirectory.empty()) return name;
  return WorkingFilesState.workingDirectory + "/" + name;
}

std::FILE* createWorkingFile(const std::string& path) {
  int memory = memoryFile(path);
  return streamOf(memory >= 0 ? fromStart(memory) : open(path.c_str(), O_WRONLY | O_CREAT, 0666), "wb");
}

std::FILE* openWorkingFile(const std::string& path) {
  int memory = memoryFile(path);
  return memory >= 0 ? streamOf(fromStart(memory), "rb") : std::fopen(path.c_str(), "rb");
}

void removeWorkingFile(const std::string& path) {
  int memory = memoryFile(path);
  if (memory >= 0)
    (void)!ftruncate(memory, 0);
  else
    std::remove(path.c_str());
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
  if (WorkingFilesState.workingDirectory.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(WorkingFilesState.workingDirectory, error);
  for (SignalSafePath& path : WorkingFilesState.signalSafePaths) path.set = 0;
  WorkingFilesState.workingDirectory.clear();
}

void removeWorkingDirectoryNow() {
  for (int i = 0; i < WorkingFileCount; ++i)
    if (WorkingFilesState.signalSafePaths[i].set) unlink(WorkingFilesState.signalSafePaths[i].path);
  if (WorkingFilesState.signalSafePaths[WorkingFileCount].set)
    rmdir(WorkingFilesState.signalSafePaths[WorkingFileCount].path);
}

}  // namespace tarnwick
