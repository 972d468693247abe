/*
 * Gives an article's title and lines as UTF-8 text, with padding cut from the end. lineRuns groups
 * a laid-out line by colour, and lineText joins those runs. Both hand the caller's `colour`
 * through to layOutTextLine by reference.
 */
#include "common/edition_text.h"

#include "archive/code_page_437.h"
#include "reader/reader.h"

namespace tarnwick {

namespace {
constexpr int ListTitleBytes = 78;  // the list draws title bytes 0 to 77
}  // namespace

std::string titleText(const Article& article) {
  int length = ListTitleBytes;
  while (length > 0 && (article.title[length - 1] == ' ' || article.title[length - 1] == 0)) --length;
  return shownText({article.title, size_t(length)});
}

std::vector<ColourRun> lineRuns(const Article& article, int line, uint8_t& colour) {
  LaidOutLine laidOut;
  layOutTextLine(article.lines + size_t(line) * TextLineBytes, colour, laidOut);
  int columns = laidOut.columns;
  while (columns > 0 && laidOut.characters[columns - 1] == ' ') --columns;
  std::vector<ColourRun> runs;
  for (int c = 0; c < columns; ++c) {
    // A blank shows no colour: it joins the run before it rather than starting one.
    const bool blank = laidOut.characters[c] == ' ';
    // Red "AB", a blank and red "C" make one run, "AB C"; if "C" were blue, the blank would stay
    // with the red run. Only a blank at the start of the line begins a run.
    if (runs.empty() || (!blank && runs.back().colour != laidOut.colours[c])) runs.push_back({laidOut.colours[c], {}});
    appendUtf8(runs.back().text, shownCodePoint(laidOut.characters[c]));
  }
  return runs;
}

std::string lineText(const Article& article, int line, uint8_t& colour) {
  std::string text;
  for (const ColourRun& run : lineRuns(article, line, colour)) text += run.text;
  return text;
}

}  // namespace tarnwick
