#include "process/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/regular_file.h"
#include "process/signal_safe_path.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

constexpr int MaxLinkHops = 40;  // as many as the kernel follows in one path
constexpr int TemporaryNameAttempts = 100;

struct OutputFileStateRecord {
  SignalSafePath pendingTemporary;                 // the new file of the output being written
  SignalSafePath pendingFolder;                    // the scratch folder of the output folder being written
  SignalSafePath madeParents;                      // the deepest of the folders made for a folder's target
  volatile std::sig_atomic_t madeParentCount = 0;  // how many of its last components were made
};
OutputFileStateRecord OutputFileState;

// Removes `name` in the folder `parent` and, when it is a folder, all it holds, with system calls
// alone (a signal handler may run it): the entries are read with getdents64 and unlinked, again
// from the start while a pass removes any. Links are removed, never followed. True when `name`
// is gone.
bool removeTree(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0) return true;
  int folder = depth > 16 ? -1 : openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  alignas(8) char entries[4096];
  bool removedAny = true;
  while (removedAny) {
    removedAny = false;
    lseek(folder, 0, SEEK_SET);
    long length;
    while ((length = getdents64(folder, reinterpret_cast<dirent64*>(entries), sizeof entries)) > 0) {
      for (long at = 0; at < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        const char* entryName = entry->d_name;
        if (entryName[0] == '.' && (entryName[1] == 0 || (entryName[1] == '.' && entryName[2] == 0))) continue;
        if (removeTree(folder, entryName, depth + 1)) removedAny = true;
      }
    }
  }
  close(folder);
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool failWith(std::string& error, const std::string& what, int reason) {
  error = what + ": " + std::strerror(reason);
  return false;
}

// The name the output lands on: every symbolic link followed, even one that leads to a file not
// made yet.
bool followLinks(fs::path& path, std::string& error) {
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    std::error_code problem;
    if (!fs::is_symlink(fs::symlink_status(path, problem))) return true;
    fs::path next = fs::read_symlink(path, problem);
    if (problem) return failWith(error, "cannot follow the link " + path.string(), problem.value());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return failWith(error, "cannot follow the link", ELOOP);
}

// A new file beside `target`, hidden, with `mode` (the umask applies to it as to any new file).
int createBeside(const fs::path& target, mode_t mode, std::string& temporary) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string stem = (folder / ("." + target.filename().string())).string() + "." + std::to_string(getpid());
  for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
    temporary = stem + "." + std::to_string(attempt) + ".part";
    OutputFileState.pendingTemporary.note(temporary);  // before it exists: a signal may come the moment it does
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0) return descriptor;
    OutputFileState.pendingTemporary.set = 0;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool openStraight(const std::string& path, OutputFile& output, std::string& error) {
  output.file = std::fopen(path.c_str(), "wb");
  if (!output.file) return failWith(error, "cannot open " + path, errno);
  output.target = path;
  return true;
}

}  // namespace

bool openOutput(const std::string& path, OutputFile& output, std::string& error, OtherTargets others) {
  output = OutputFile{};
  // Through the kernel's own resolution first: a link such as /dev/stdout may lead to a pipe
  // that has no name to follow.
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (others == OtherTargets::WrittenInto) return openStraight(path, output, error);
    error = path + ": " + notRegularReason(status.st_mode);
    return false;
  }

  fs::path target = path;
  if (!followLinks(target, error)) return false;
  const bool replacing = stat(target.c_str(), &status) == 0;

  int descriptor = createBeside(target, replacing ? S_IRUSR | S_IWUSR : 0666, output.temporary);
  if (descriptor < 0) return failWith(error, "cannot create a new file beside " + target.string(), errno);
  // The replaced file's own permissions, set bits included, which no umask may narrow.
  if ((replacing && fchmod(descriptor, status.st_mode & 07777) != 0) || !(output.file = fdopen(descriptor, "wb"))) {
    int reason = errno;
    close(descriptor);
    unlink(output.temporary.c_str());
    OutputFileState.pendingTemporary.set = 0;
    return failWith(error, "cannot create a new file beside " + target.string(), reason);
  }
  output.target = target.string();
  return true;
}

bool commitOutput(OutputFile& output, std::string& error) {
  bool written = std::fflush(output.file) == 0 && !std::ferror(output.file);
  int reason = errno;
  if (written && output.durable && !output.temporary.empty() && fsync(fileno(output.file)) != 0) {
    written = false;
    reason = errno;
  }
  if (std::fclose(output.file) != 0 && written) {
    written = false;
    reason = errno;
  }
  output.file = nullptr;
  if (!written) {
    abandonOutput(output);
    return failWith(error, "cannot write " + output.target, reason);
  }
  if (output.temporary.empty()) return true;
  if (std::rename(output.temporary.c_str(), output.target.c_str()) != 0) {
    reason = errno;
    abandonOutput(output);
    return failWith(error, "cannot replace " + output.target, reason);
  }
  OutputFileState.pendingTemporary.set = 0;
  output.temporary.clear();
  return true;
}

void abandonOutput(OutputFile& output) {
  if (output.file) std::fclose(output.file);
  output.file = nullptr;
  if (!output.temporary.empty()) unlink(output.temporary.c_str());
  output.temporary.clear();
  OutputFileState.pendingTemporary.set = 0;
}

namespace {

constexpr size_t NameBytes = 255;  // NAME_MAX of every file system in use


// Removes the folders openOutputFolder made above the target, the deepest first, with system
// calls alone; each is empty once the scratch folder is gone.
void removeMadeParents() {
  if (!OutputFileState.madeParents.set) return;
  OutputFileState.madeParents.set = 0;
  char* path = OutputFileState.madeParents.path;
  for (int left = OutputFileState.madeParentCount; left > 0; --left) {
    if (rmdir(path) != 0) return;
    char* slash = std::strrchr(path, '/');
    if (!slash) return;
    *slash = 0;
  }
}

bool leadsNowhere(const fs::path& link, std::string& error) {
  std::error_code problem;
  error = link.string() + ": a link to " + fs::read_symlink(link, problem).string() + ", which does not exist";
  return false;
}

// The target's parent as given, for the kernel to resolve ("lnk/.." is the parent of the folder
// lnk leads to), without the target's own name.
fs::path parentAsGiven(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : "."; }

// Runs `make` with the termination signals held back, so that no signal comes between making
// something and noting it for removal.
template <typename Make>
bool withoutTermination(Make make) {
  sigset_t termination, previous;
  sigemptyset(&termination);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&termination, signal);
  pthread_sigmask(SIG_BLOCK, &termination, &previous);
  const bool made = make();
  const int reason = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = reason;
  return made;
}

// Makes the folders of `parent` that are missing, one by one, each noted for removal as it is made.
bool makeParents(const fs::path& parent, std::string& error) {
  std::vector<fs::path> missing;
  struct stat status {};
  fs::path folder = parent;
  for (; !folder.empty() && lstat(folder.c_str(), &status) != 0 && errno == ENOENT; folder = folder.parent_path())
    missing.push_back(folder);
  if (!folder.empty() && S_ISLNK(status.st_mode) && stat(folder.c_str(), &status) != 0)
    return leadsNowhere(folder, error);
  for (int made = 0; made < int(missing.size()); ++made) {
    folder = missing[missing.size() - 1 - made];
    if (!withoutTermination([&] {
          if (mkdir(folder.c_str(), 0777) != 0) return false;
          OutputFileState.madeParentCount = made + 1;
          OutputFileState.madeParents.note(folder.string());
          return true;
        })) {
      const int reason = errno;
      removeMadeParents();
      return failWith(error, folder.string(), reason);
    }
  }
  return true;
}

// ".NAME.PID.XXXXXX" beside the target, NAME cut short so that the whole fits in a file name.
std::string scratchName(const fs::path& parent, const std::string& name) {
  const std::string suffix = "." + std::to_string(getpid()) + ".XXXXXX";
  return (parent / ("." + name.substr(0, NameBytes - 1 - suffix.size()) + suffix)).string();
}

}  // namespace

bool openOutputFolder(const std::string& path, OutputFolder& output, std::string& error) {
  output = OutputFolder{};
  if (path.empty()) {
    error = "'' (an empty path): not a folder name";
    return false;
  }
  // The name as given ("web/" names the folder web), resolved by the kernel wherever it is used,
  // so that ".." goes where the file system takes it.
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  fs::path target = name;
  struct stat status {};
  if (lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && stat(target.c_str(), &status) != 0)
    return leadsNowhere(target, error);
  // A link to an empty folder: the edition goes where it leads, and the link stays.
  if (!followLinks(target, error)) return false;
  if (lstat(target.c_str(), &status) == 0) {
    std::error_code problem;
    if (!S_ISDIR(status.st_mode) || !fs::is_empty(target, problem) || problem) {
      error = path + (S_ISDIR(status.st_mode) ? ": exists and is not empty" : ": exists and is not a folder");
      return false;
    }
  }
  const fs::path parent = parentAsGiven(target);
  if (!makeParents(parent, error)) return false;
  std::string scratch = scratchName(parent, target.filename().string());
  if (!withoutTermination(
          [&] { return mkdtemp(scratch.data()) && (OutputFileState.pendingFolder.note(scratch), true); })) {
    const int reason = errno;
    removeMadeParents();
    return failWith(error, "cannot make a folder beside " + path, reason);
  }
  // The permissions of a folder made by mkdir, not mkdtemp's private ones.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(scratch.c_str(), 0777 & ~mask);
  output = {target.string(), scratch, name};
  return true;
}

bool commitOutputFolder(OutputFolder& output, std::string& error) {
  // rename(2) puts a folder in place of an empty one, and of nothing.
  if (std::rename(output.scratch.c_str(), output.target.c_str()) != 0) {
    int reason = errno;
    abandonOutputFolder(output);
    return failWith(error, "cannot make " + output.given, reason);
  }
  OutputFileState.pendingFolder.set = 0;
  OutputFileState.madeParents.set = 0;
  output.scratch.clear();
  return true;
}

void abandonOutputFolder(OutputFolder& output) {
  if (output.scratch.empty()) return;
  std::error_code problem;
  fs::remove_all(output.scratch, problem);
  OutputFileState.pendingFolder.set = 0;
  removeMadeParents();
  output.scratch.clear();
}

void nameTheTarget(const OutputFolder& output, std::string& message) {
  if (output.scratch.empty()) return;
  for (size_t at = message.find(output.scratch); at != std::string::npos;
       at = message.find(output.scratch, at + output.given.size()))
    message.replace(at, output.scratch.size(), output.given);
}

void removePendingOutput() {
  if (OutputFileState.pendingTemporary.set) unlink(OutputFileState.pendingTemporary.path);
  OutputFileState.pendingTemporary.set = 0;
  if (OutputFileState.pendingFolder.set) (void)removeTree(AT_FDCWD, OutputFileState.pendingFolder.path, 0);
  OutputFileState.pendingFolder.set = 0;
  removeMadeParents();
}

}  // namespace tarnwick
