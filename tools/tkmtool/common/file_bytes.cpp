/*
 * Moves whole files between disk and memory and turns a failure into a message that names the path
 * and the system's reason. Reading takes a descriptor that has already proved to be a regular file
 * and collects it in chunks under a size limit. Writing comes in two forms: one truncates the
 * target and fills it in place, the other fills a separate output that takes over the path only
 * when it is committed.
 */
#include "common/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "process/output_file.h"

namespace tarnwick {

namespace {

// Uses errno as it stands, so call it before anything else can change that, or put a saved value
// back first. It returns false so that a caller can report and leave in one statement.
bool failWith(const std::filesystem::path& path, const char* what, std::string& error) {
  error = path.string() + ": " + what + ": " + std::strerror(errno);
  return false;
}

// An empty member is written too (it has no data pointer, which fwrite must not be given).
bool writeAll(std::FILE* file, std::span<const uint8_t> bytes) {
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Flushing here brings out errors that the stdio buffer would otherwise hold back until the
  // close.
  return written && std::fflush(file) == 0;
}

// A descriptor of the regular file at `path`, opened without blocking (on a FIFO it would wait
// for a writer); -1 with `error` naming it.
int openRegular(const std::filesystem::path& path, std::string& error) {
  if (path.empty()) {
    error = "'' (an empty path): no such file";
    return -1;
  }
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return failWith(path, "cannot open", error), -1;
  struct stat status {};
  // The type is asked of the open descriptor and not of the path, so the path can't come to name
  // something else between the check and the reading.
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) return descriptor;
  close(descriptor);
  error = path.string() + ": not a regular file";
  return -1;
}

}  // namespace

bool checkInputFile(const std::string& path, std::string& error) {
  int descriptor = openRegular(path, error);
  if (descriptor >= 0) close(descriptor);
  return descriptor >= 0;
}

bool readFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error, uint64_t limit,
                   const char* what) {
  int descriptor = openRegular(path, error);
  if (descriptor < 0) return false;
  bytes.clear();
  uint8_t chunk[65536];
  ssize_t got;
  // The size is tested after each read. With a limit of 100000, two full chunks make 131072 bytes,
  // so the next pass ends the loop whatever it reads and the test below rejects the file.
  while ((got = read(descriptor, chunk, sizeof chunk)) > 0 && bytes.size() <= limit)
    bytes.insert(bytes.end(), chunk, chunk + got);
  bool ok = got >= 0;
  // close may change errno, so the reason for a failed read is kept across it and put back for
  // failWith.
  int reason = errno;
  close(descriptor);
  if (bytes.size() > limit) {
    bytes.clear();
    error = path.string() + ": more than " + std::to_string(limit) + " bytes, the limit for " + what;
    return false;
  }
  errno = reason;
  return ok || failWith(path, "cannot read", error);
}

// The old contents are gone as soon as fopen succeeds; use replaceFileAtomically where they must
// survive a failed write.
bool writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return failWith(path, "cannot create", error);
  bool ok = writeAll(file, bytes);
  if (std::fclose(file) != 0) ok = false;
  return ok || failWith(path, "cannot write", error);
}

bool replaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  OutputFile output;
  if (!openOutput(path.string(), output, error)) return false;
  output.durable = true;
  if (!writeAll(output.file, bytes)) {
    // Abandoning the output may change errno, and the message must give the reason the write
    // failed.
    int reason = errno;
    abandonOutput(output);
    errno = reason;
    return failWith(path, "cannot write", error);
  }
  return commitOutput(output, error);
}

}  // namespace tarnwick
