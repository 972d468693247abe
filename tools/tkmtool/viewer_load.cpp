/*
 * Forks a child that loads the archive in a scratch folder and leaves its findings in two files
 * there: its captured output, and its warnings as tab-separated lines. The parent waits, lets the
 * exit status decide which of the two to read, and then deletes the folder. Loading runs only in
 * the child because a failed load ends its process.
 */
#include "viewer_load.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/archive.h"
#include "display/display.h"
#include "loaded_issue_warnings.h"
#include "process/working_files.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* OutputFile = "output";      // the child's standard output and error
constexpr const char* WarningsFile = "warnings";  // one warning a line, fields split by tabs

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file name is relative, so the child's chdir into the scratch folder must come first.
void writeWarnings(const Problems& warnings) {
  std::ofstream out(WarningsFile, std::ios::binary);
  for (const Problem& p : warnings.list)
    out << int(p.item) << '\t' << p.number << '\t' << p.line << '\t' << p.text << '\n';
}

Problems parseWarnings(const std::string& text) {
  Problems warnings;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    Problem p;
    p.severity = Problem::Warning;
    // In "2\t14\t7\tlong line" the tabs stand at 1, 4 and 6: atoi stops at each tab, and the text
    // starts at 7, keeping further tabs of its own.
    size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    if (c == std::string::npos) continue;
    p.item = Problem::Item(std::atoi(line.c_str()));
    p.number = std::atoi(line.c_str() + a + 1);
    p.line = std::atoi(line.c_str() + b + 1);
    p.text = line.substr(c + 1);
    warnings.list.push_back(std::move(p));
  }
  return warnings;
}

// In the child: start-up's own reading of the issue; a failure ends the child as it ends the
// viewer (its message on standard output or error, a non-zero status).
[[noreturn]] void loadInChild(const fs::path& scratch) {
  int output = open((scratch / OutputFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Nothing has been printed yet at this point, so the parent reports "start-up ended with status
  // 125".
  if (output < 0 || chdir(scratch.c_str()) != 0) _exit(125);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  if (!makeWorkingDirectory()) {
    std::printf("Cannot make a directory for the working files\n");
    // _exit does not flush stdio, so without this the message would never reach the output file.
    std::fflush(stdout);
    _exit(1);
  }
  // No card: the pages are plain memory (the intro and the progress lines are drawn there).
  DisplayState.drawBase = static_cast<uint8_t*>(std::calloc(1, SurfaceBytes));
  DisplayState.frameBuffer = DisplayState.drawBase;
  DisplayState.bytesPerLine = BytesPerLine;
  loadIssueAtStartup();
  removeWorkingDirectory();
  writeWarnings(loadedIssueWarnings());
  std::fflush(nullptr);
  _exit(0);
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

bool runViewerLoad(const std::string& archivePath, ViewerVerdict& verdict, std::string& error) {
  std::error_code problem;
  // A relative link target would be looked up from the scratch folder, so the path is made
  // absolute first.
  fs::path archive = fs::absolute(archivePath, problem);
  std::string pattern = (fs::temp_directory_path(problem) / "tkmtool-check-XXXXXX").string();
  if (problem || !mkdtemp(pattern.data())) {
    error = "cannot make a scratch folder to try the archive in";
    return false;
  }
  fs::path scratch = pattern;
  fs::create_symlink(archive, scratch / ArchiveName, problem);
  // Output still buffered at the fork would be copied into the child and written a second time
  // there.
  std::fflush(nullptr);
  // A failed link counts as a failed fork: no child runs, and the scratch folder is still removed
  // below.
  pid_t child = problem ? -1 : fork();
  if (child == 0) loadInChild(scratch);
  int status = 0;
  bool ran = child > 0 && waitpid(child, &status, 0) == child;
  if (ran) {
    verdict.starts = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (verdict.starts) {
      verdict.warnings = parseWarnings(readWhole(scratch / WarningsFile));
    } else {
      verdict.failure = trimmed(readWhole(scratch / OutputFile));
      if (verdict.failure.empty())
        verdict.failure = WIFEXITED(status) ? "start-up ended with status " + std::to_string(WEXITSTATUS(status))
                                            : "start-up was ended by signal " + std::to_string(WTERMSIG(status));
    }
  }
  // This removes the link itself, not the archive it points to.
  fs::remove_all(scratch, problem);
  if (!ran) error = "cannot run the viewer's start-up on the archive";
  return ran;
}
