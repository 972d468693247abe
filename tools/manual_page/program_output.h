#pragma once
// Runs a program with arguments (no shell in between) and collects what it writes on standard output.
#include <string>
#include <vector>

// Throws std::runtime_error when the program can't be started or is ended by a signal; any exit
// status counts (a help screen may end with a non-zero one).
std::string programOutput(const std::string& program, const std::vector<std::string>& arguments);
