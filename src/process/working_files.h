#pragma once
// The working files "temp", "temp2" and "intro.bmp" keep their names and roles but live in a
// private directory made for the run (under the system's temporary directory), so that no file of
// the user's in the current directory is overwritten or deleted. The directory goes on every exit.
#include <cstdio>
#include <string>

namespace tarnwick {

// Every name workingFile is given.
constexpr const char* WorkingFileNames[] = {"temp", "temp2", "intro.bmp"};

// Creates the directory; false when it cannot be made.
bool makeWorkingDirectory();
// The tools keep the working files in memory instead, as files without a name in any folder
// (memfd), which the same reads and writes use under the bare names ("temp"). False when they
// can't be had.
bool keepWorkingFilesInMemory();
// The path of working file `name` (for example "temp") inside the directory.
std::string workingFile(const char* name);
// Opens `path` for binary writing as a file whose contents are what is then written, creating it
// when missing. closeWorkingFile must close it: an older file is rewritten in place and cut to
// the bytes written when closed. Truncating it to zero at the start would free its pages only to
// take new ones for the next item (and ext4 writes a file truncated to zero out to disk when it is
// closed). Null when the file can't be opened.
std::FILE* createWorkingFile(const std::string& path);
// Cuts a file of createWorkingFile to the bytes written and closes it; false if a write failed.
bool closeWorkingFile(std::FILE* file);
// Opens a working file (or any other file) for binary reading from its start; null when it can't.
std::FILE* openWorkingFile(const std::string& path);
// Deletes a working file (one in memory is emptied).
void removeWorkingFile(const std::string& path);
// Deletes whatever is left in the directory and the directory itself. Safe to call twice.
void removeWorkingDirectory();
// The same from a signal handler: only async-signal-safe calls, which remove the working files by
// their names and then the directory.
void removeWorkingDirectoryNow();

}  // namespace tarnwick
