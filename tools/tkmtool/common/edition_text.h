#pragma once
// The text as the editions write it: UTF-8 decoded from code page 437, each line laid out
// by the reader's own rule (colour markup taken out, at most 80 columns), trailing blanks trimmed.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/content.h"

namespace tarnwick {

// Each character is written as shownCodePoint gives it (archive/code_page_437.h).

// The list's part of a title (bytes 0 to 77), without trailing blanks and zero bytes.
std::string titleText(const Article& article);

// A run of laid-out characters in one colour index.
struct ColourRun {
  uint8_t colour;
  std::string text;  // UTF-8
};
// Line `line` of `article` as runs, trailing blanks trimmed; `colour` carries from line to line.
std::vector<ColourRun> lineRuns(const Article& article, int line, uint8_t& colour);
// The same line as plain UTF-8.
std::string lineText(const Article& article, int line, uint8_t& colour);

}  // namespace tarnwick
