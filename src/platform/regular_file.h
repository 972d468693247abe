#pragma once
// Opening the host's files so that the open itself never waits. On the PC a name in a folder is a
// file; here it may be a FIFO (an open for reading waits for a writer, one for writing for a
// reader), a device (reading /dev/zero never ends) or a folder. Where the program reads or writes
// a file, anything but a regular file is refused at once, with the reason.
#include <cstdio>
#include <string>

namespace tarnwick {

// Opens `path` (links followed) for binary reading when it is a regular file. Null otherwise, with
// `reason` in a few words: the system's ("No such file or directory") or "a FIFO, not a regular
// file" and the like.
std::FILE* openRegularFileToRead(const char* path, std::string& reason);
// Opens `path` for binary writing, made when missing and else cut to nothing, when it is or
// becomes a regular file; refused in the same way when something else stands under the name,
// which is then left as it was.
std::FILE* openRegularFileToWrite(const char* path, std::string& reason);
// How a whole read of a regular file went.
enum class FileRead { Whole, NotOpened, Failed, TooLong };
// Reads all of `path`, opened as openRegularFileToRead opens it (NotOpened, with `reason`), into
// `bytes` when it holds at most `limit` bytes. A longer file is read no further than the byte past
// the limit and gives TooLong; Failed is an error while reading.
FileRead readRegularFile(const char* path, size_t limit, std::string& bytes, std::string& reason);
// "a FIFO, not a regular file" and the like for a file type of stat(); empty for a regular file.
std::string notRegularReason(unsigned mode);

}  // namespace tarnwick
