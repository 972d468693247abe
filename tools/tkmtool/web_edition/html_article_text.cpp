#include "web_edition/html_article_text.h"

#include "common/edition_text.h"
#include "web_edition/html_page.h"

namespace tarnwick {

namespace {

// A line of prose shorter than this, followed by more prose, was ended on purpose: the next word
// would have fitted on it.
constexpr int JoinWidth = 60;

enum class LineKind { Blank, Kept, Prose };

int columns(const std::string& utf8) {
  int count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// Indented lines, tables (a run of three blanks) and box drawing and block graphics keep their
// layout.
LineKind kindOf(const std::string& text) {
  if (text.empty()) return LineKind::Blank;
  const bool graphics = text.find("\xE2\x94") != std::string::npos || text.find("\xE2\x95") != std::string::npos ||
                        text.find("\xE2\x96") != std::string::npos;
  if (text[0] == ' ' || text.find("   ") != std::string::npos || graphics) return LineKind::Kept;
  return LineKind::Prose;
}

struct LaidLine {
  std::vector<ColourRun> runs;
  std::string text;
  LineKind kind;
};

std::vector<LaidLine> laidLines(const Article& article, uint8_t& colour) {
  std::vector<LaidLine> lines(article.lineCount);
  for (int n = 0; n < article.lineCount; ++n) {
    lines[n].runs = lineRuns(article, n, colour);
    for (const ColourRun& run : lines[n].runs) lines[n].text += run.text;
    lines[n].kind = kindOf(lines[n].text);
  }
  return lines;
}

bool joinsNext(const LaidLine& line, const LaidLine& next) {
  if (line.kind != LineKind::Prose || next.kind != LineKind::Prose) return false;
  const std::string firstWord = next.text.substr(0, next.text.find(' '));
  return columns(line.text) + 1 + columns(firstWord) > JoinWidth;
}

}  // namespace

std::string articleMarkup(const Article& article, uint8_t& colour, const std::vector<LineTag>& tags) {
  const std::vector<LaidLine> lines = laidLines(article, colour);
  const int count = int(lines.size());
  std::vector<int> paragraphStart(count);
  for (int n = 0; n < count; ++n)
    paragraphStart[n] = n > 0 && joinsNext(lines[n - 1], lines[n]) ? paragraphStart[n - 1] : n;
  std::vector<std::string> before(count + 1);
  for (const LineTag& tag : tags)
    before[tag.line >= 0 && tag.line < count ? paragraphStart[tag.line] : count] += tag.tag;

  std::string text;
  for (int n = 0; n < count; ++n) {
    if (n > 0) text += "\n";
    text += before[n];
    const LaidLine& line = lines[n];
    if (line.kind == LineKind::Blank) {
      text += "<span class=\"gap\"></span>";
      continue;
    }
    // Kept lines one after the other form a table, which keeps its columns where lines flow.
    auto kept = [&](int k) { return k >= 0 && k < count && lines[k].kind == LineKind::Kept; };
    if (kept(n) && (!kept(n - 1) || !before[n].empty())) text += "<span class=\"table\">";
    if (kept(n)) text += "<span class=\"keep\">";
    for (const ColourRun& run : line.runs)
      text += "<span class=\"c" + std::to_string(run.colour) + "\">" + escapedHtml(run.text) + "</span>";
    if (kept(n)) text += "</span>";
    if (n + 1 == count || !joinsNext(line, lines[n + 1])) text += "<br class=\"r\">";
    if (kept(n) && (!kept(n + 1) || !before[n + 1].empty())) text += "</span>";
  }
  return text + before[count];
}

}  // namespace tarnwick
