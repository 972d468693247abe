// tkmtool check [--transliterate] PATH: every problem of an archive or an issue folder, one a
// line, then a summary line. Status 0 without errors (warnings allowed), 1 with errors.
#include <filesystem>

#include "authoring/issue_check.h"
#include "subcommands.h"

namespace tarnwick {

namespace {

constexpr const char* CheckUsage =
    "usage: tkmtool check [--transliterate] PATH\n"
    "Reports every problem of PATH, an archive or an issue folder, one a line, then a\n"
    "summary line. Errors are what the viewer or pack refuses (an archive has one exactly\n"
    "when the viewer's start-up would stop on it); warnings are what the viewer accepts\n"
    "but shows badly. Exit status 0 without errors, 1 with errors, 2 on a usage error.\n"
    "  --transliterate  characters outside code page 437 that have a near form are\n"
    "                   warnings instead of errors, as with pack --transliterate\n";

}  // namespace

int runCheck(int argc, char** argv) {
  std::vector<std::string> options;
  std::vector<char*> operands;
  if (int status = readArguments(argc, argv, 1, CheckUsage, {"--transliterate"}, options, operands); status >= 0)
    return status;
  std::string path = operands[0];
  Problems problems;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    FolderImage image;
    checkIssueFolder(path, {.transliterate = !options.empty()}, image, problems);
  } else {
    checkArchiveFile(path, problems);
  }
  problems.print(stdout, path);
  return problems.count(Problem::Error) > 0 ? 1 : 0;
}

}  // namespace tarnwick
