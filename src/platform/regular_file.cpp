#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tarnwick {

namespace {

// Without O_NONBLOCK an open of a FIFO waits for the other end; with it the open returns at once,
// and the descriptor goes back to blocking for the reads and writes of a regular file.
std::FILE* openWithoutWaiting(const char* path, int flags, const char* mode, std::string& reason) {
  int descriptor = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  // A FIFO without a reader refuses an open for writing with ENXIO: it is no regular file either.
  struct stat status {};
  if (descriptor < 0 && errno == ENXIO && stat(path, &status) == 0) {
    reason = notRegularReason(status.st_mode);
    return nullptr;
  }
  if (descriptor < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = nullptr;
  if (fstat(descriptor, &status) != 0)
    reason = std::strerror(errno);
  else if (!S_ISREG(status.st_mode))
    reason = notRegularReason(status.st_mode);
  else if ((flags & O_ACCMODE) != O_RDONLY && ftruncate(descriptor, 0) != 0)
    reason = std::strerror(errno);
  else if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
           !(file = fdopen(descriptor, mode)))
    reason = std::strerror(errno);
  if (!file) close(descriptor);
  return file;
}

}  // namespace

std::FILE* openRegularFileToRead(const char* path, std::string& reason) {
  return openWithoutWaiting(path, O_RDONLY, "rb", reason);
}

std::FILE* openRegularFileToWrite(const char* path, std::string& reason) {
  return openWithoutWaiting(path, O_WRONLY | O_CREAT, "wb", reason);
}

FileRead readRegularFile(const char* path, size_t limit, std::string& bytes, std::string& reason) {
  std::FILE* file = openRegularFileToRead(path, reason);
  if (!file) return FileRead::NotOpened;
  bytes.clear();
  char chunk[65536];
  size_t got;
  while (bytes.size() <= limit && !std::ferror(file) &&
         (got = std::fread(chunk, 1, std::min(sizeof chunk, limit + 1 - bytes.size()), file)) > 0)
    bytes.append(chunk, got);
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return FileRead::Failed;
  return bytes.size() > limit ? FileRead::TooLong : FileRead::Whole;
}

std::string notRegularReason(unsigned mode) {
  if (S_ISREG(mode)) return {};
  const char* kind = S_ISDIR(mode)                    ? "a folder, "
                     : S_ISFIFO(mode)                 ? "a FIFO, "
                     : S_ISSOCK(mode)                 ? "a socket, "
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device, "
                                                      : "";
  return std::string(kind) + "not a regular file";
}

}  // namespace tarnwick
