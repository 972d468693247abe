#pragma once
// What `tkmtool check` and `pack` find in an issue: errors (the viewer or pack refuses the issue)
// and warnings (the viewer accepts it but shows something badly), each naming its item.
#include <cstdio>
#include <string>
#include <vector>

namespace tarnwick {

struct Problem {
  enum Severity { Error, Warning } severity = Error;
  enum Item { Issue, Article, Picture } item = Issue;
  int number = 0;     // the article's or picture's number
  int line = 0;       // a text line of the article, from 1; 0: none
  std::string where;  // "articles/03.txt:12:40" and the like, where the item has a source file
  std::string text;
};

struct Problems {
  std::vector<Problem> list;

  void add(Problem::Severity severity, Problem::Item item, int number, int line, std::string text) {
    list.push_back({severity, item, number, line, {}, std::move(text)});
  }
  int count(Problem::Severity severity) const;
  // One line each on `to`, "PATH: error: article 3 (articles/03.txt:12:40): what".
  void printLines(std::FILE* to, const std::string& path) const;
  // The lines, then the summary line "PATH: 1 error, 2 warnings" (or "PATH: no problems").
  void print(std::FILE* to, const std::string& path) const;
};

// "article 3 (articles/03.txt:12)", "picture 9", "article 3, line 12" and the like.
std::string itemName(const Problem& problem);

}  // namespace tarnwick
