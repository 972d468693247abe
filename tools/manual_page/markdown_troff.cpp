#include "markdown_troff.h"

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarnwick {

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }
bool isFence(const std::string& line) { return line.starts_with("```"); }

// The level of a "# Heading" line, 0 for any other line.
int headingLevel(const std::string& line) {
  size_t hashes = line.find_first_not_of('#');
  return hashes > 0 && hashes <= 6 && hashes != std::string::npos && line[hashes] == ' ' ? int(hashes) : 0;
}

bool isListItem(const std::string& line) { return line.starts_with("- ") || line.starts_with("* "); }
bool isTableRow(const std::string& line) { return line.starts_with("|"); }
bool isCommentLine(const std::string& line) { return line.starts_with("<!--") && line.ends_with("-->"); }
bool isImageLine(const std::string& line) {
  return line.starts_with("![") && line.find_first_not_of(" ", line.rfind(')') + 1) == std::string::npos;
}

bool isAlnumAt(const std::string& text, size_t at) { return at < text.size() && std::isalnum(uint8_t(text[at])); }

// Whether the word of letters, digits and dashes around `at` is an option: it starts with a dash.
bool inOption(const std::string& text, size_t at) {
  while (at > 0 && (isAlnumAt(text, at - 1) || text[at - 1] == '-')) --at;
  return text[at] == '-';
}

// A dash between two letters or digits joins words (a hyphen), but not inside an option
// ("--base-url"); any other dash stands for itself (an option, a lone dash) and is written as a
// minus sign, so that it can be copied and searched.
std::string troffDash(const std::string& text, size_t before, size_t after) {
  const bool joins = before != std::string::npos && isAlnumAt(text, before) && isAlnumAt(text, after);
  return joins && !inOption(text, before) ? "-" : "\\-";
}

// One character of text for troff: the escape character as \e, a dash as troffDash says (in
// literal text always a minus sign), a UTF-8 sequence as its code point's escape.
std::string troffChar(const std::string& text, size_t& i, bool literal) {
  unsigned char c = text[i];
  if (c == '\\') return "\\e";
  if (c == '-') return literal ? "\\-" : troffDash(text, i - 1, i + 1);
  if (c < 0x80) return std::string(1, char(c));
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= text.size()) return std::string(1, char(c));  // a stray byte
  uint32_t point = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) point = (point << 6) | (uint8_t(text[i + k]) & 0x3F);
  i += extra;
  char escape[16];
  std::snprintf(escape, sizeof escape, "\\[u%04X]", point);
  return escape;
}

// For "[text](target)" starting at `open`: where the text ends (the "]") and the whole ends (the
// ")"); npos when the bracket starts no link.
size_t linkEnd(const std::string& text, size_t open, size_t& close) {
  close = text.find(']', open);
  if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != '(') return std::string::npos;
  return text.find(')', close);
}

std::string troffText(const std::string& text, bool literal) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) out += troffChar(text, i, literal);
  return out;
}

// Inline Markdown: code spans, bold, italic, links, images, backslash escapes.
std::string troffInline(const std::string& text) {
  std::string out;
  bool bold = false, italic = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    size_t close = 0, end = 0;
    if (c == '\\' && i + 1 < text.size() && std::ispunct(uint8_t(text[i + 1]))) {
      ++i;
      if (text[i] == '-')
        out += troffDash(text, i - 2, i + 1);
      else
        out += text[i] == '\\' ? "\\e" : std::string(1, text[i]);
    } else if (c == '`' && (end = text.find('`', i + 1)) != std::string::npos) {
      out += "\\fB" + troffText(text.substr(i + 1, end - i - 1), true) + "\\fR";
      i = end;
    } else if (c == '!' && i + 1 < text.size() && text[i + 1] == '[' &&
               (end = linkEnd(text, i + 1, close)) != std::string::npos) {
      i = end;  // an image has no place in a manual page
    } else if (c == '[' && (end = linkEnd(text, i, close)) != std::string::npos) {
      out += troffInline(text.substr(i + 1, close - i - 1));
      i = end;
    } else if (text.compare(i, 2, "**") == 0) {
      bold = !bold;
      out += bold ? "\\fB" : "\\fR";
      ++i;
    } else if (c == '*' && (italic ? i > 0 && text[i - 1] != ' ' : i + 1 < text.size() && text[i + 1] != ' ')) {
      italic = !italic;
      out += italic ? "\\fI" : "\\fR";
    } else {
      out += troffChar(text, i, false);
    }
  }
  if (bold || italic) out += "\\fR";
  return out;
}

// Text lines as troff input lines: in filled text no blanks at either end (leading ones would break
// the line), and a line that would start with a control character made plain.
void emitLines(std::string& out, const std::string& troff, bool keepIndent) {
  std::istringstream in(troff);
  for (std::string line; std::getline(in, line);) {
    if (!keepIndent) {
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
    }
    if (line.starts_with(".") || line.starts_with("'")) line = "\\&" + line;
    out += line + "\n";
  }
}

std::vector<std::string> tableCells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool inCode = false;
  for (size_t i = 1; i < row.size(); ++i) {
    char c = row[i];
    if (c == '`') inCode = !inCode;
    if (c == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += "\\|";
      ++i;
    } else if (c == '|' && !inCode) {
      cells.push_back(
          cell.substr(cell.find_first_not_of(' ') == std::string::npos ? cell.size() : cell.find_first_not_of(' ')));
      while (!cells.back().empty() && cells.back().back() == ' ') cells.back().pop_back();
      cell.clear();
    } else {
      cell += c;
    }
  }
  return cells;
}

// A table as tagged paragraphs: the first cell the tag; with more than two columns each further cell
// is named by its column's heading.
void emitTable(std::string& out, const std::vector<std::string>& rows) {
  std::vector<std::string> header = tableCells(rows[0]);
  for (size_t r = 2; r < rows.size(); ++r) {
    std::vector<std::string> cells = tableCells(rows[r]);
    if (cells.empty()) continue;
    out += ".TP\n";
    emitLines(out, troffInline(cells[0]), false);
    for (size_t k = 1; k < cells.size(); ++k) {
      if (k > 1) out += ".br\n";
      std::string named = header.size() > 2 && k < header.size() ? "*" + header[k] + ":* " + cells[k] : cells[k];
      emitLines(out, troffInline(named), false);
    }
  }
}

void emitHeading(std::string& out, int level, const std::string& text) {
  std::string title = troffInline(text);
  for (size_t at = title.find('"'); at != std::string::npos; at = title.find('"', at)) title.replace(at, 1, "\\(dq");
  if (level == 1)
    out += ".SH \"" + title + "\"\n";
  else if (level == 2)
    out += ".SS \"" + title + "\"\n";
  else {
    out += ".PP\n";
    emitLines(out, "\\fB" + title + "\\fR", false);
  }
}

}  // namespace

std::string troffOfMarkdown(const std::string& markdown) {
  std::vector<std::string> lines = linesOf(markdown);
  std::string out;
  auto startsBlock = [](const std::string& line) {
    return isBlank(line) || isFence(line) || headingLevel(line) || isTableRow(line) || isListItem(line);
  };
  for (size_t i = 0; i < lines.size();) {
    const std::string& line = lines[i];
    if (isBlank(line) || isImageLine(line) || isCommentLine(line)) {
      ++i;
    } else if (isFence(line)) {
      out += ".PP\n.RS 4\n.nf\n";
      for (++i; i < lines.size() && !isFence(lines[i]); ++i)
        emitLines(out, lines[i].empty() ? "\n" : troffText(lines[i], true), true);
      out += ".fi\n.RE\n";
      ++i;
    } else if (int level = headingLevel(line)) {
      emitHeading(out, level, line.substr(size_t(level) + 1));
      ++i;
    } else if (isTableRow(line)) {
      std::vector<std::string> rows;
      for (; i < lines.size() && isTableRow(lines[i]); ++i) rows.push_back(lines[i]);
      emitTable(out, rows);
    } else {
      bool item = isListItem(line);
      // Two blanks at a line's end break the line there.
      std::vector<std::string> pieces{item ? line.substr(2) : line};
      for (++i; i < lines.size() && !startsBlock(lines[i]) && !isImageLine(lines[i]); ++i) {
        if (pieces.back().ends_with("  "))
          pieces.emplace_back();
        else
          pieces.back() += "\n";
        pieces.back() += lines[i];
      }
      out += item ? ".IP \\(bu 2\n" : ".PP\n";
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0) out += ".br\n";
        emitLines(out, troffInline(pieces[k]), false);
      }
    }
  }
  return out;
}

std::string markdownSection(const std::string& markdown, const std::string& heading, bool subsections) {
  std::vector<std::string> lines = linesOf(markdown);
  size_t found = lines.size();
  int level = 0;
  bool inCode = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isFence(lines[i])) inCode = !inCode;
    if (inCode || !headingLevel(lines[i]) || lines[i].substr(size_t(headingLevel(lines[i])) + 1) != heading) continue;
    if (found != lines.size()) throw std::runtime_error("more than one heading \"" + heading + "\"");
    found = i;
    level = headingLevel(lines[i]);
  }
  if (found == lines.size()) throw std::runtime_error("no heading \"" + heading + "\"");
  std::string body;
  inCode = false;
  for (size_t i = found + 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (isFence(line)) inCode = !inCode;
    int sub = inCode ? 0 : headingLevel(line);
    if (sub && (sub <= level || !subsections)) break;
    if (sub) line = std::string(size_t(sub - level + 1), '#') + line.substr(size_t(sub));
    body += line + "\n";
  }
  return body;
}

namespace {

std::string escapedPunctuation(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::ispunct(uint8_t(c))) out += '\\';
    out += c;
  }
  return out;
}

// "  --name  what it does": an option, its name and its text parted by two blanks or more.
bool isOptionLine(const std::string& line, std::string& name, std::string& meaning) {
  size_t start = line.find_first_not_of(' ');
  if (start == 0 || start == std::string::npos || line[start] != '-') return false;
  size_t gap = line.find("  ", start);
  if (gap == std::string::npos) return false;
  name = line.substr(start, gap - start);
  meaning = line.substr(line.find_first_not_of(' ', gap));
  return true;
}

}  // namespace

std::string markdownOfPlainText(const std::string& text) {
  std::string out;
  bool inCode = false, inOptions = false;
  std::vector<std::string> lines = linesOf(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string name, meaning;
    if (isOptionLine(line, name, meaning)) {
      // A line indented deeper than the option's name goes on with its text.
      if (inCode) out += "```\n";
      if (!inOptions) out += "| Option | Meaning |\n|---|---|\n";
      inCode = false;
      inOptions = true;
      size_t indent = line.find_first_not_of(' ');
      while (i + 1 < lines.size() && !isBlank(lines[i + 1]) && lines[i + 1].find_first_not_of(' ') > indent) {
        const std::string& more = lines[++i];
        meaning += " " + more.substr(more.find_first_not_of(' '));
      }
      out += "| **" + escapedPunctuation(name) + "** | " + escapedPunctuation(meaning) + " |\n";
      continue;
    }
    inOptions = false;
    bool indented = line.starts_with(" ") || line.starts_with("\t");
    if (indented != inCode && !(inCode && isBlank(line))) {
      out += "```\n";
      inCode = indented;
    }
    out += inCode ? line + "\n" : escapedPunctuation(line) + "\n";
  }
  if (inCode) out += "```\n";
  return out;
}

}  // namespace tarnwick
