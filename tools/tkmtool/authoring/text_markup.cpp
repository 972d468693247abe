/*
 * Converts between the UTF-8 text that authors edit and the viewer's code page 437 bytes, in both
 * directions. For articles, decodeArticleText collects code points into one line at a time and
 * decodeLine turns each finished line into bytes, while encodeArticleText cuts the bytes at CR LF
 * pairs and encodeLine writes each piece. The encoder escapes what the decoder would otherwise
 * read as something else, and the exact round trip rests on the two staying in step. The plain
 * pair knows neither lines nor markup, so a brace there is an ordinary character.
 */
#include "authoring/text_markup.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "archive/code_page_437.h"
#include "reader/colour_markup.h"

namespace tarnwick {

namespace {

constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
constexpr char32_t ByteOrderMark = 0xFEFF;

// One code point from `utf8` at `at` (advanced past it); none for a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view utf8, size_t& at) {
  auto byte = [&](size_t i) { return uint8_t(utf8[i]); };
  uint8_t lead = byte(at);
  // C0 and C1 could only begin overlong two-byte forms, and F5 upwards would pass U+10FFFF, so
  // they are refused here together with stray continuation bytes (80 to BF).
  int extra = lead < 0x80                   ? 0
              : lead >= 0xC2 && lead < 0xE0 ? 1
              : lead >= 0xE0 && lead < 0xF0 ? 2
              : lead >= 0xF0 && lead < 0xF5 ? 3
                                            : -1;
  // `at + extra` is the index of the sequence's last byte, so one cut off by the end of the input
  // is refused before anything past the end is read.
  if (extra < 0 || at + extra >= utf8.size()) return std::nullopt;
  // The shift leaves just the payload bits of the lead byte. For E2 80 94, extra is 2 and the mask
  // 0Fh: the value goes 2h, 80h, 2014h.
  char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  // Catches what the lead byte alone can't show: E0 80 80 has a valid lead but decodes to 0, below
  // the 800h that three bytes must reach. Surrogates are refused too.
  constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
  if (value < Smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return std::nullopt;
  at += extra + 1;
  return value;
}

std::string describe(char32_t c) {
  char text[64];
  std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
  std::string out = text;
  if (c >= 0xA0 || (c >= 0x20 && c < 0x7F)) {  // not a control character (C0, DEL or C1)
    out += " '";
    appendUtf8(out, c);
    out += "'";
  }
  return out;
}

// The nearest code page 437 form of characters the code page lacks.
struct NearForm {
  char32_t c;
  const char* form;  // ASCII
};
constexpr NearForm NearForms[] = {
    {0x2010, "-"},   {0x2011, "-"},  {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"},   {0x2015, "-"},   {0x2212, "-"},
    {0x2018, "'"},   {0x2019, "'"},  {0x201A, "'"},  {0x201B, "'"},  {0x2032, "'"},   {0x00B4, "'"},   {0x201C, "\""},
    {0x201D, "\""},  {0x201E, "\""}, {0x201F, "\""}, {0x2033, "\""}, {0x2026, "..."}, {0x20AC, "EUR"}, {0x00A9, "(C)"},
    {0x00AE, "(R)"}, {0x2122, "TM"}, {0x00D7, "x"},  {0x02C6, "^"},  {0x02DC, "~"},   {0x2039, "<"},   {0x203A, ">"},
    {0x2022, "*"},   {0x00A6, "|"},  {0x00C0, "A"},  {0x00C1, "A"},  {0x00C2, "A"},   {0x00C3, "A"},   {0x00C8, "E"},
    {0x00CA, "E"},   {0x00CB, "E"},  {0x00CC, "I"},  {0x00CD, "I"},  {0x00CE, "I"},   {0x00CF, "I"},   {0x00D0, "D"},
    {0x00D2, "O"},   {0x00D3, "O"},  {0x00D4, "O"},  {0x00D5, "O"},  {0x00D8, "O"},   {0x00D9, "U"},   {0x00DA, "U"},
    {0x00DB, "U"},   {0x00DD, "Y"},  {0x00DE, "Th"}, {0x00E3, "a"},  {0x00F0, "d"},   {0x00F5, "o"},   {0x00F8, "o"},
    {0x00FD, "y"},   {0x00FE, "th"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x0160, "S"},   {0x0161, "s"},   {0x017D, "Z"},
    {0x017E, "z"},   {0x0141, "L"},  {0x0142, "l"},  {0x0178, "Y"},  {0x0131, "i"},
};

const char* nearForm(char32_t c) {
  for (const NearForm& near : NearForms)
    if (near.c == c) return near.form;
  return nullptr;
}

// The codes of a character; false when the code page lacks it and no transliteration is allowed
// or known.
bool appendCodesOf(char32_t c, std::vector<uint8_t>& text, Transliterations* transliterations, int line, int column) {
  // An exact code wins, so a near form is used just for characters that code437 doesn't know.
  if (std::optional<uint8_t> code = code437(c)) {
    text.push_back(*code);
    return true;
  }
  const char* form = transliterations ? nearForm(c) : nullptr;
  if (!form) return false;
  // The form's bytes go in without a lookup, because printable ASCII has the same codes in code
  // page 437. A form can be longer than its character: the ellipsis becomes three bytes.
  text.insert(text.end(), form, form + std::strlen(form));
  transliterations->push_back({line, column, describe(c) + " written as '" + form + "'"});
  return true;
}

int hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

// The characters of one decoded file, each with the column it stands in (from 1).
struct Character {
  char32_t c;
  // Counts code points, not bytes, so an accented letter moves the column by one. A skipped byte
  // order mark doesn't count.
  int column;
};

// The codes of one line of the readable form; false with `problem` set on a broken markup or a
// character outside the code page.
bool decodeLine(const std::vector<Character>& line, std::vector<uint8_t>& text, std::string& problem, int& column,
                Transliterations* transliterations, int lineNumber) {
  for (size_t i = 0; i < line.size(); ++i) {
    column = line[i].column;
    char32_t c = line[i].c;
    // Past the end of the line this gives 0, which is neither a brace nor a hex digit, so the
    // tests below can look ahead freely.
    auto at = [&](size_t k) { return i + k < line.size() ? line[i + k].c : char32_t(0); };
    if (c == '{') {
      // Has to come before the colour test: "{{}" is a literal brace followed by "}", not a markup
      // with "{" as its colour.
      if (at(1) == '{') {
        text.push_back('{');
        i += 1;
        continue;
      }
      // "{#0D}" gives 0 * 16 + 13 = 13. "{#}" fails here, as "}" is no hex digit, and goes on to
      // the colour test with "#" as its colour.
      if (at(1) == '#' && hexValue(at(2)) >= 0 && hexValue(at(3)) >= 0 && at(4) == '}') {
        text.push_back(uint8_t(hexValue(at(2)) * 16 + hexValue(at(3))));
        i += 4;
        continue;
      }
      if (i + 2 < line.size() && at(2) == '}') {
        // The colour never takes a near form, even when transliteration is allowed: exactly one
        // code must follow the two markup bytes.
        std::optional<uint8_t> code = code437(at(1));
        if (!code) {
          problem = "colour " + describe(at(1)) + " is not in code page 437";
          column = line[i + 1].column;
          return false;
        }
        text.insert(text.end(), {MarkupStart, MarkupSecond, *code});
        i += 2;
        continue;
      }
      problem = "'{' starts no markup (write {{ for a brace, {c} for a colour, {#hh} for a byte)";
      return false;
    }
    // A lone "}" ends up here as an ordinary character, so it needs no doubling.
    if (!appendCodesOf(c, text, transliterations, lineNumber, column)) {
      problem = "character " + describe(c) + " is not in code page 437";
      return false;
    }
  }
  return true;
}

// A byte that the readable form writes as {#hh}: no glyph a text editor shows well.
bool needsEscape(uint8_t code) { return code == 0 || code == CarriageReturn || code == LineFeed || code == 0xFF; }

void appendCode(std::string& out, uint8_t code) {
  if (code == '{') {
    out += "{{";
  } else if (needsEscape(code)) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "{#%02X}", code);
    out += escape;
  } else {
    appendUtf8(out, codePoint437(code));
  }
}

void encodeLine(std::span<const uint8_t> line, std::string& out) {
  for (size_t i = 0; i < line.size(); ++i) {
    bool markup = isColourMarkup(line.data(), i, line.size());
    uint8_t colour = markup ? line[i + 2] : 0;
    // A brace or an escaped byte can't stand in the {c} form. Colour "{" would give "{{}", which
    // reads back as a literal brace, so the three bytes are written singly as "{#08}{#02}{{",
    // which decodes to 8, 2 and the brace.
    if (markup && colour != '{' && !needsEscape(colour)) {
      out += '{';
      appendUtf8(out, codePoint437(colour));
      out += '}';
      i += 2;
    } else if (markup) {
      out += "{#08}{#02}";
      appendCode(out, colour);
      i += 2;
    } else {
      appendCode(out, line[i]);
    }
  }
}

}  // namespace

bool decodeArticleText(std::string_view utf8, std::string_view name, std::vector<uint8_t>& text, std::string& error,
                       Transliterations* transliterations) {
  text.clear();
  std::vector<Character> line;
  int lineNumber = 1;
  auto fail = [&](int column, const std::string& problem) {
    error = std::string(name) + ":" + std::to_string(lineNumber) + ":" + std::to_string(column) + ": " + problem;
    return false;
  };
  size_t at = 0;
  // Runs once more with `at` at the end, so that a last line without a line end is decoded too.
  // "a" and a line feed give "a" CR LF and then an empty last line, which adds nothing.
  while (at <= utf8.size()) {
    bool atEnd = at == utf8.size();
    char32_t c = 0;
    if (!atEnd) {
      size_t start = at;
      std::optional<char32_t> next = nextCodePoint(utf8, at);
      if (!next) return fail(int(line.size()) + 1, "not UTF-8");
      c = *next;
      if (c == ByteOrderMark && start == 0) continue;
      if (c == '\r') {
        if (at == utf8.size() || utf8[at] != '\n')
          return fail(int(line.size()) + 1, "a CR that ends no line (write {#0D} for the byte)");
        continue;  // the LF that follows ends the line
      }
    }
    if (atEnd || c == '\n') {
      // decodeLine moves `column` along as it reads, so after a failure it stands at the offending
      // character. `text` then still holds what was decoded before it.
      int column = 0;
      std::string problem;
      if (!decodeLine(line, text, problem, column, transliterations, lineNumber)) return fail(column, problem);
      if (atEnd) break;
      text.insert(text.end(), {CarriageReturn, LineFeed});
      line.clear();
      ++lineNumber;
      continue;
    }
    line.push_back({c, int(line.size()) + 1});
  }
  return true;
}

std::string encodeArticleText(std::span<const uint8_t> text) {
  std::string out;
  size_t lineStart = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // Only the pair ends a line. A CR or LF on its own stays inside the line and comes out as
    // "{#0D}" or "{#0A}".
    if (text[i] == CarriageReturn && text[i + 1] == LineFeed) {
      encodeLine(text.subspan(lineStart, i - lineStart), out);
      out += '\n';
      lineStart = i + 2;
      ++i;
    }
  }
  // The rest after the last pair, possibly empty: text that ends in CR LF gives a file that ends
  // in a line feed, and empty text gives an empty file.
  encodeLine(text.subspan(lineStart), out);
  return out;
}

bool decodePlainText(std::string_view utf8, std::vector<uint8_t>& text, std::string& error,
                     Transliterations* transliterations) {
  text.clear();
  // A byte order mark isn't skipped here, unlike in article texts, and line ends get no
  // conversion: each code point goes through the same lookup.
  for (size_t at = 0; at < utf8.size();) {
    std::optional<char32_t> c = nextCodePoint(utf8, at);
    if (!c) {
      error = "not UTF-8";
      return false;
    }
    if (!appendCodesOf(*c, text, transliterations, 0, 0)) {
      error = "character " + describe(*c) + " is not in code page 437";
      return false;
    }
  }
  return true;
}

// Nothing is doubled or escaped, so the result belongs with decodePlainText and not with the
// article decoder.
std::string encodePlainText(std::span<const uint8_t> text) {
  std::string out;
  for (uint8_t code : text) appendUtf8(out, codePoint437(code));
  return out;
}

}  // namespace tarnwick
