/*
 * Sorts a subcommand's arguments into options and operands and checks them against what the
 * subcommand takes. The first line of the usage text supplies the command and operand names for
 * the error messages, so its wording is also data. The result is an exit status to end with, 0
 * after printing help or 2 after a usage error, or -1 when the subcommand should go on.
 */
#include <cstdio>
#include <cstring>
#include <sstream>

#include "subcommands.h"

namespace tarnwick {

namespace {

bool isHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }
// A lone "-" is an operand.
bool isOption(const char* argument) { return argument[0] == '-' && argument[1] != 0; }

struct Usage {
  std::string command;                // "pack"
  std::vector<std::string> operands;  // "DIR", "ARCHIVE"
};

// The command and its operands from the usage's first line "usage: tkmtool pack [--x] DIR ARCHIVE".
Usage usageOf(const std::string& usage) {
  std::istringstream words(usage.substr(0, usage.find('\n')));
  std::string word;
  Usage out;
  // Skips "usage:" and "tkmtool"; the third word is the command.
  words >> word >> word >> out.command;
  int bracketed = 0;  // inside [--option VALUE]
  while (words >> word) {
    if (word.front() == '[') ++bracketed;
    if (bracketed == 0) out.operands.push_back(word);
    // Lowered only after the test above, so the closing word is left out too: in "[--x VALUE]
    // DIR", "VALUE]" is still counted as inside and only DIR is kept.
    if (word.back() == ']') --bracketed;
  }
  return out;
}

// "pack needs DIR and ARCHIVE"
std::string whatIsNeeded(const Usage& usage) {
  std::string operands;
  // Three operands A, B and C give "A, B and C".
  for (size_t i = 0; i < usage.operands.size(); ++i)
    operands += (i == 0 ? "" : i + 1 == usage.operands.size() ? " and " : ", ") + usage.operands[i];
  return usage.command + " needs " + operands;
}

int usageError(const std::string& problem, const Usage& usage) {
  std::fprintf(stderr, "tkmtool: %s\nTry 'tkmtool --help' or 'tkmtool %s --help'.\n", problem.c_str(),
               usage.command.c_str());
  return 2;
}

}  // namespace

int readArguments(int argc, char** argv, int expected, const std::string& usage,
                  std::initializer_list<const char*> known, std::vector<std::string>& options,
                  std::vector<char*>& operands) {
  // Help counts only as the sole argument; beside others it is an option like the rest, refused
  // unless `known` lists it.
  if (argc == 1 && isHelp(argv[0])) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  Usage wanted = usageOf(usage);
  for (int i = 0; i < argc; ++i) {
    if (!isOption(argv[i])) {
      operands.push_back(argv[i]);
      continue;
    }
    bool ok = false;
    for (const char* option : known) ok = ok || std::strcmp(argv[i], option) == 0;
    if (!ok) return usageError(wanted.command + ": unknown option " + argv[i], wanted);
    options.push_back(argv[i]);
  }
  if (int(operands.size()) < expected) return usageError(whatIsNeeded(wanted), wanted);
  if (int(operands.size()) > expected)
    return usageError(wanted.command + ": too many arguments (from '" + operands[expected] + "' on)", wanted);
  return -1;
}

int checkArguments(int argc, char** argv, int expected, const std::string& usage) {
  std::vector<std::string> options;
  std::vector<char*> operands;
  return readArguments(argc, argv, expected, usage, {}, options, operands);
}

}  // namespace tarnwick
