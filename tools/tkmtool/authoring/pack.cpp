// tkmtool pack [--transliterate] DIR ARCHIVE: builds an archive from an issue folder (FORMAT.md)
// after the checks of `tkmtool check`: every error is listed and nothing is written; warnings are
// listed and the archive is written whole, replacing ARCHIVE only once it is complete. Every
// message, the closing summary too, goes to standard error: ARCHIVE may be standard output.
#include <cstdio>

#include "authoring/issue_check.h"
#include "common/file_bytes.h"
#include "subcommands.h"

namespace tarnwick {

namespace {

constexpr const char* PackUsage =
    "usage: tkmtool pack [--transliterate] DIR ARCHIVE\n"
    "Builds ARCHIVE from the issue folder DIR: its manifest issue.toml, the article\n"
    "texts, the pictures, the font and the intro (see tarnwick-issue(5)).\n"
    "The checks of 'tkmtool check' run first: with any error, all are listed and\n"
    "ARCHIVE is left as it was; warnings are listed and the archive is written.\n"
    "  --transliterate  write characters outside code page 437 in their nearest form\n"
    "                   (dashes, quotes, the ellipsis, EUR for the euro sign, ...),\n"
    "                   each reported as a warning\n";

}  // namespace

int runPack(int argc, char** argv) {
  std::vector<std::string> options;
  std::vector<char*> operands;
  if (int status = readArguments(argc, argv, 2, PackUsage, {"--transliterate"}, options, operands); status >= 0)
    return status;
  const std::string folder = operands[0], archivePath = operands[1];
  if (archivePath.empty()) {
    std::fprintf(stderr, "tkmtool pack: '' (an empty path): not a file name\n");
    return 1;
  }
  FolderImage image;
  Problems problems;
  checkIssueFolder(folder, {.transliterate = !options.empty()}, image, problems);
  if (problems.count(Problem::Error) > 0) {
    problems.print(stderr, folder);
    std::fprintf(stderr, "tkmtool pack: %s not written\n", archivePath.c_str());
    return 1;
  }
  problems.printLines(stderr, folder);
  std::vector<uint8_t> bytes = writeArchive(image.archive);
  std::string error;
  if (!replaceFileAtomically(archivePath, bytes, error)) {
    std::fprintf(stderr, "tkmtool pack: %s\n", error.c_str());
    return 1;
  }
  int warnings = problems.count(Problem::Warning);
  std::fprintf(stderr, "tkmtool pack: wrote %s: %zu articles, %zu pictures, %zu bytes (%d warning%s)\n",
               archivePath.c_str(), image.archive.texts.size(), image.archive.pictures.size(), bytes.size(), warnings,
               warnings == 1 ? "" : "s");
  return 0;
}

}  // namespace tarnwick
