#pragma once
// The working files "temp", "temp2" and "intro.bmp" keep their names and roles but live in a
// private directory made for the run (under the system's temporary directory), so that no file of
// the user's in the current directory is overwritten or deleted. The directory goes on every exit.
#include <string>

// Creates the directory; false when it cannot be made.
bool makeWorkingDirectory();
// The path of working file `name` (for example "temp") inside the directory.
std::string workingFile(const char* name);
// Deletes whatever is left in the directory and the directory itself. Safe to call twice.
void removeWorkingDirectory();
