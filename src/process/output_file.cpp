#include "process/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int MaxLinkHops = 40;  // as many as the kernel follows in one path
constexpr int TemporaryNameAttempts = 100;

// The new file of the output being written, for removal on the way out of a failing process. A
// plain buffer and a flag set only once it is complete, so that a signal handler may read it.
char PendingTemporary[4096];
volatile std::sig_atomic_t PendingSet = 0;

void notePending(const std::string& temporary) {
  PendingSet = 0;
  if (temporary.size() >= sizeof PendingTemporary) return;
  std::memcpy(PendingTemporary, temporary.c_str(), temporary.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  PendingSet = 1;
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
    notePending(temporary);  // before it exists: a signal may come the moment it does
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0) return descriptor;
    PendingSet = 0;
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
    PendingSet = 0;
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
  PendingSet = 0;
  output.temporary.clear();
  return true;
}

void abandonOutput(OutputFile& output) {
  if (output.file) std::fclose(output.file);
  output.file = nullptr;
  if (!output.temporary.empty()) unlink(output.temporary.c_str());
  output.temporary.clear();
  PendingSet = 0;
}

void removePendingOutput() {
  if (PendingSet) unlink(PendingTemporary);
  PendingSet = 0;
}
