/*
 * Counts and prints a list of problems without changing it. print writes the lines through
 * printLines, which names the items with itemName, and closes with a summary built from the counts
 * of both severities.
 */
#include "authoring/issue_problems.h"

namespace tarnwick {

namespace {

// Adds the plural "s" for anything but one: "0 errors", "1 error", "2 errors".
std::string counted(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

int Problems::count(Problem::Severity severity) const {
  int n = 0;
  for (const Problem& problem : list) n += problem.severity == severity;
  return n;
}

std::string itemName(const Problem& problem) {
  std::string name = problem.item == Problem::Article   ? "article " + std::to_string(problem.number)
                     : problem.item == Problem::Picture ? "picture " + std::to_string(problem.number)
                                                        : "";
  // A source place takes precedence over the line number, since it usually holds the line itself.
  // An issue problem has no name of its own, so its place stands alone, without brackets.
  if (!problem.where.empty()) return name.empty() ? problem.where : name + " (" + problem.where + ")";
  if (problem.line > 0) name += ", line " + std::to_string(problem.line);
  return name;
}

void Problems::printLines(std::FILE* to, const std::string& path) const {
  for (const Problem& problem : list) {
    // With an empty name the joint is empty too, and the text follows the severity directly.
    std::string item = itemName(problem);
    // A text that starts with the item's role in brackets reads on from the item's name.
    const char* joint = item.empty() ? "" : problem.text.starts_with("(") ? " " : ": ";
    std::fprintf(to, "%s: %s: %s%s%s\n", path.c_str(), problem.severity == Problem::Error ? "error" : "warning",
                 item.c_str(), joint, problem.text.c_str());
  }
}

void Problems::print(std::FILE* to, const std::string& path) const {
  printLines(to, path);
  int errors = count(Problem::Error), warnings = count(Problem::Warning);
  if (errors + warnings == 0)
    std::fprintf(to, "%s: no problems\n", path.c_str());
  else
    std::fprintf(to, "%s: %s, %s\n", path.c_str(), counted(errors, "error").c_str(),
                 counted(warnings, "warning").c_str());
}

}  // namespace tarnwick
