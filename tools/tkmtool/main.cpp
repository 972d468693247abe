// tkmtool: builds, inspects and unpacks issue archives, and runs the member codec on plain files.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "process/output_file.h"
#include "process/termination.h"
#include "subcommands.h"

namespace tarnwick {

namespace {

// Looks up the first argument in one table of subcommands and runs the match with the arguments
// after it, its result becoming the exit status. The same table feeds the help text, so a new row
// is callable and listed at once. Help and version are answered before the lookup, and running out
// of memory is caught here for all subcommands alike.
struct Subcommand {
  const char* name;
  const char* arguments;
  const char* summary;
  int (*run)(int argc, char** argv);
};

constexpr Subcommand Subcommands[] = {
    {"pack", "DIR ARCHIVE", "build an archive from an issue folder", runPack},
    {"unpack", "ARCHIVE DIR", "write an archive's members into an issue folder", runUnpack},
    {"list", "ARCHIVE", "show the header, the members and the articles of an archive", runList},
    {"check", "PATH", "report every problem of an archive or an issue folder", runCheck},
    {"compress", "IN OUT", "encode a file with the member codec (- for standard input/output)", runCompress},
    {"expand", "IN OUT", "decode a member codec stream (- for standard input/output)", runExpand},
    {"bmp", "IN.jpg OUT.bmp", "convert a JPEG to BMP exactly as the viewer does", runBmp},
    {"html", "ARCHIVE DIR", "write the issue as a web edition that reads in a browser", runHtml},
    {"text", "ARCHIVE DIR", "write every article as UTF-8 text, with an index", runText},
    {"moment", "LINK", "turn a moment link of the browser viewer into a headless script", runMoment},
};

void printUsage() {
  std::printf("usage: tkmtool COMMAND ARGUMENTS\n\ncommands:\n");
  for (const Subcommand& s : Subcommands) std::printf("  %-8s %-15s %s\n", s.name, s.arguments, s.summary);
  std::printf("\n'tkmtool COMMAND --help' shows the usage of one command.\n");
  std::printf("'tkmtool --version' shows the version.\n");
}

// Returns 2, so a wrong call can be told from the status 1 of a run that ran out of memory.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "tkmtool: %s\nTry 'tkmtool --help'.\n", problem.c_str());
  return 2;
}

}  // namespace

}  // namespace tarnwick

using namespace tarnwick;

int main(int argc, char** argv) {
  // Called before anything else, so that it holds for the subcommands too.
  endOnTerminationSignals();
  if (argc < 2) return usageError("no command given");
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    printUsage();
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("tkmtool %s\n", TARNWICK_VERSION);
    return 0;
  }
  for (const Subcommand& s : Subcommands) {
    if (std::strcmp(argv[1], s.name) != 0) continue;
    try {
      // The program and command names are dropped: for `tkmtool list A` the subcommand gets argc 1
      // and A as argv[0].
      return s.run(argc - 2, argv + 2);
    } catch (const std::bad_alloc&) {  // the codec's tables or a whole archive in memory
      // Comes before the message and the return, as the exception may strike while an output is
      // still pending.
      removePendingOutput();
      std::fprintf(stderr, "tkmtool %s: not enough memory\n", s.name);
      return 1;
    }
  }
  return usageError(std::string("unknown command '") + argv[1] + "'");
}
