#include <cstdio>
#include <cstring>

#include "subcommands.h"

int checkArguments(int argc, char** argv, int expected, const std::string& usage) {
  if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  if (argc == expected) return -1;
  std::fputs(usage.c_str(), stderr);
  return 2;
}
