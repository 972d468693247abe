/*
 * Reads and writes whole files over stdio, with failures reported through errno as text. For a
 * replacement that can't be seen half done, createFileBeside makes a temporary file in the
 * target's own folder, and replaceFileAtomically fills it, forces it to disk and renames it over
 * the target. Being in the same folder keeps the rename within one file system.
 */
#include "file_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Call it while errno still holds the failure; the false it returns is the caller's own result.
bool failWith(const std::filesystem::path& path, const char* what, std::string& error) {
  error = path.string() + ": " + what + ": " + std::strerror(errno);
  return false;
}

// An empty member is written too (it has no data pointer, which fwrite must not be given).
bool writeAll(std::FILE* file, std::span<const uint8_t> bytes) {
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return written && std::fflush(file) == 0;
}

}  // namespace

bool readFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return failWith(path, "cannot open", error);
  bytes.clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // fread gives 0 both at the end and on an error, so ferror has to tell them apart while the file
  // is still open.
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok || failWith(path, "cannot read", error);
}

bool writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return failWith(path, "cannot create", error);
  bool ok = writeAll(file, bytes);
  if (std::fclose(file) != 0) ok = false;
  return ok || failWith(path, "cannot write", error);
}

std::FILE* createFileBeside(const std::filesystem::path& path, std::string& temporary) {
  temporary = path.string() + ".XXXXXX";
  // mkstemp writes the name it chose over the six X's, so `temporary` holds the real name from
  // here on.
  int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return nullptr;
  // mkstemp makes the file private; the output gets the usual permissions.
  mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the file gets 0644.
  umask(mask);
  std::FILE* file = fchmod(descriptor, 0666 & ~mask) == 0 ? fdopen(descriptor, "wb") : nullptr;
  if (!file) {
    close(descriptor);
    std::remove(temporary.c_str());
    temporary.clear();
  }
  return file;
}

bool replaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  std::string temporary;
  std::FILE* file = createFileBeside(path, temporary);
  if (!file) return failWith(path, "cannot create a temporary file next to it", error);
  // The data has to be on the disk before the rename; otherwise a crash could leave the new name
  // on a file without its contents.
  bool ok = writeAll(file, bytes) && fsync(fileno(file)) == 0;
  if (std::fclose(file) != 0) ok = false;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    // Removing the temporary file may change errno, so the first reason is kept for the message.
    int reason = errno;
    std::remove(temporary.c_str());
    errno = reason;
    return failWith(path, "cannot write", error);
  }
  return true;
}
