#include <cstdio>
#include <cstring>
#include <sstream>

#include "subcommands.h"

namespace {

bool isHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }
bool isOption(const char* argument) { return argument[0] == '-' && argument[1] != 0; }

// "pack needs DIR and ARCHIVE", from the usage's first line "usage: tkmtool pack [--x] DIR ARCHIVE".
std::string whatIsNeeded(const std::string& usage) {
  std::istringstream words(usage.substr(0, usage.find('\n')));
  std::string word, command, operands;
  std::vector<std::string> names;
  words >> word >> word >> command;
  int bracketed = 0;  // inside [--option VALUE]
  while (words >> word) {
    if (word.front() == '[') ++bracketed;
    if (bracketed == 0) names.push_back(word);
    if (word.back() == ']') --bracketed;
  }
  for (size_t i = 0; i < names.size(); ++i)
    operands += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return command + " needs " + operands;
}

int usageError(const std::string& problem, const std::string& usage) {
  std::fprintf(stderr, "tkmtool: %s\n", problem.c_str());
  std::fputs(usage.c_str(), stderr);
  return 2;
}

}  // namespace

int readArguments(int argc, char** argv, int expected, const std::string& usage,
                  std::initializer_list<const char*> known, std::vector<std::string>& options,
                  std::vector<char*>& operands) {
  if (argc == 1 && isHelp(argv[0])) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  for (int i = 0; i < argc; ++i) {
    if (!isOption(argv[i])) {
      operands.push_back(argv[i]);
      continue;
    }
    bool ok = false;
    for (const char* option : known) ok = ok || std::strcmp(argv[i], option) == 0;
    if (!ok) return usageError(std::string("unknown option ") + argv[i], usage);
    options.push_back(argv[i]);
  }
  if (int(operands.size()) != expected) return usageError(whatIsNeeded(usage), usage);
  return -1;
}

int checkArguments(int argc, char** argv, int expected, const std::string& usage) {
  std::vector<std::string> options;
  std::vector<char*> operands;
  return readArguments(argc, argv, expected, usage, {}, options, operands);
}
