#pragma once
// An article page's ways into the live viewer: the viewer at the article as the menu and its
// contents list open it, at each of its lines (the page's #line=N, from 1, in a gutter of line
// links), and with the reader's options dialog open, for the S hint. Each is a moment link.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

struct ArticleViewerLinks {
  bool reachable = false;  // false: no section lists the article, the program cannot open it
  std::string article;     // viewer.html#moment=...
  std::string options;
  // By line from 0, up to the last line the band can put first (the later ones show as it does).
  std::vector<std::string> lines;
};

// For the loaded article `number`, on the archive with SHA-256 `digest`.
ArticleViewerLinks articleViewerLinks(int number, const std::array<uint8_t, 32>& digest);

// The gutter: a link #line=N beside each of the article's `lineCount` lines, with its viewer link.
std::string lineLinks(const ArticleViewerLinks& links, int lineCount);

// What the page says in place of the viewer link when the program cannot open the article.
constexpr const char* UnreachableArticleNote =
    "The viewer cannot open this article: no section of its menu lists it.";

// line-links.js: #line=N points the viewer link at that line.
constexpr const char* ArticleLinesFile = "line-links.js";
extern const char* const ArticleLinesScript;

}  // namespace tarnwick
