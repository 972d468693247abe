/*
 * Looks over an issue that the viewer has loaded and lists what it would show badly. The checks
 * read the viewer's global tables (GraphicsState, ContentState, MenuState and ReaderState), so
 * loading must be complete before loadedIssueWarnings runs. Pictures with a fixed role come first,
 * then the menu sections, then the articles that are not empty. The findings are gathered in one
 * Warnings object. Whether a character is visible is decided by the pixels of its glyph, apart
 * from Space, which counts as blank.
 */
#include "authoring/loaded_issue_warnings.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "archive/code_page_437.h"
#include "archive/content.h"
#include "display/display.h"
#include "display/glyph_cells.h"
#include "reader/colour_markup.h"
#include "reader/reader.h"
#include "reader/save_name.h"
#include "shell/screens.h"

namespace tarnwick {

namespace {

constexpr int LaidOutColumns = 80;  // the reader lays out 80 columns of a line
constexpr int ShownColumns = 79;    // the 80th lies past the screen's right edge
constexpr int ListColumns = 78;     // the contents list draws title bytes 0 to 77
// On entering the reader the text stands 4 pixels above the band's top edge (factor 2 times a
// fine count of 2), so the first line's glyph rows 0 to 4 are never seen.
constexpr int HiddenGlyphRows = 5;

// Codes 33 to 126 are shown as characters, so 65 gives 'A'; a space gives "code 32" and 200 gives
// "code 200". The longest form has eight characters and fits the buffer.
std::string quoted(uint8_t code) {
  char text[16];
  if (code > 32 && code < 127)
    std::snprintf(text, sizeof text, "'%c'", code);
  else
    std::snprintf(text, sizeof text, "code %u", unsigned(code));
  return text;
}

// Goes by the glyph because the font belongs to the issue: a code that is blank in one font may
// draw something in another.
bool drawsPixels(uint8_t code) {
  if (code == Space) return false;
  for (int row = 0; row < GlyphRows; ++row)
    if (glyphOf(code)[row] != 0) return true;
  return false;
}

bool hasPixels(const Picture& picture) { return picture.pixels && picture.width > 0 && picture.height > 0; }

std::string sizeOf(const Picture& picture) {
  return std::to_string(picture.width) + "x" + std::to_string(picture.height);
}

struct Warnings {
  Problems problems;
  void picture(int number, const std::string& text) {
    problems.add(Problem::Warning, Problem::Picture, number, 0, text);
  }
  void article(int number, int line, const std::string& text) {
    problems.add(Problem::Warning, Problem::Article, number, line, text);
  }
  void issue(const std::string& text) { problems.add(Problem::Warning, Problem::Issue, 0, 0, text); }
};

// Pictures 1 to 4: the highlight of each menu section, drawn from its row 1 at a fixed place.
void checkHighlights(Warnings& warnings) {
  struct Highlight {
    int picture, section, x;
  };
  // The order follows the sections, not the pictures: picture 3 belongs to section 1 and picture 2
  // to section 2. At x 192 a picture 448 pixels wide ends exactly at 640 and passes, while 449
  // would wrap.
  constexpr Highlight highlights[] = {{1, 0, 192}, {3, 1, 163}, {2, 2, 173}, {4, 3, 201}};
  for (const Highlight& h : highlights) {
    // Drawing begins at row 1, so a picture one row high shows nothing and is reported like a
    // missing one. The pixels pointer decides between "is missing" and giving the size.
    const Picture& picture = GraphicsState.PictureTable[h.picture];
    std::string role = "(the highlight of menu section " + std::to_string(h.section) + ")";
    if (!hasPixels(picture) || picture.height < 2)
      warnings.picture(h.picture, role + (picture.pixels ? " is " + sizeOf(picture) : " is missing") +
                                      ": the menu shows no highlight for that section");
    else if (h.x + picture.width > PageWidth)
      warnings.picture(h.picture, role + " is " + sizeOf(picture) + ": drawn at column " + std::to_string(h.x) +
                                      ", its rows run past the right edge and wrap onto the next lines");
  }
}

void checkPointer(Warnings& warnings) {
  const Picture& pointer = GraphicsState.PictureTable[PointerPicture];
  if (!hasPixels(pointer))
    warnings.picture(PointerPicture, std::string("(the mouse pointer) ") +
                                         (pointer.pixels ? "is " + sizeOf(pointer) : "is missing") +
                                         ": no pointer is drawn");
}

void checkMenuBackground(Warnings& warnings) {
  const Picture& menu = GraphicsState.PictureTable[MenuBackgroundPicture];
  if (!menu.pixels)
    warnings.picture(MenuBackgroundPicture,
                     "(the menu background) is missing: the menu and the contents list will be black, and the "
                     "reader shows the intro at full brightness behind the text");
  else if (menu.width != PageWidth || menu.height != PageHeight)
    warnings.picture(MenuBackgroundPicture, "(the menu background) is " + sizeOf(menu) +
                                                " (640x480 needed): the menu and the contents list will be black, "
                                                "and the reader's background is not a dimmed copy of it");
}

// Tells two cases apart: a strip that is absent or not as wide as the page is not shown at all,
// and one of the wrong height is shown in part.
void checkStrip(Warnings& warnings, int number, const char* role, int rows, const char* where) {
  const Picture& strip = GraphicsState.PictureTable[number];
  std::string name = std::string("(the reader's ") + role + " strip) ";
  if (!hasPixels(strip) || strip.width != PageWidth) {
    warnings.picture(
        number, name +
                    (strip.pixels ? "is " + sizeOf(strip) + " (" + std::to_string(PageWidth) + " pixels wide needed)"
                                  : "is missing") +
                    ": the reader has no " + role + ", the dimmed background shows " + where);
  } else if (strip.height != rows) {
    // For the header's 80 rows, a strip of 60 reads "only its 60 rows of the 80 above the text",
    // and one of 100 reads "only the first 80 rows".
    warnings.picture(number, name + "is " + sizeOf(strip) + ": the reader shows " +
                                 (strip.height < rows ? "only its " + std::to_string(strip.height)
                                                      : "only the first " + std::to_string(rows)) +
                                 " rows of the " + std::to_string(rows) + " " + where);
  }
}

// Looks at the title bytes behind the shown columns. Blank padding there draws nothing and gives
// no warning.
void checkTitle(Warnings& warnings, int number, const Article& article) {
  for (int column = ListColumns; column < int(sizeof article.title); ++column)
    if (drawsPixels(article.title[column])) {
      warnings.article(
          number, 0, "the title is wider than the " + std::to_string(ListColumns) + " columns the contents list shows");
      // One warning is enough for a title, however many of its characters are cut off.
      return;
    }
}

void checkSaveName(Warnings& warnings, int number, const Article& article) {
  // A length equal to the field's size means that no zero was found. That case is tested before
  // saveNameProblem, so the missing terminator is what gets reported.
  size_t length = strnlen(reinterpret_cast<const char*>(article.saveName), sizeof article.saveName);
  std::string name(reinterpret_cast<const char*>(article.saveName), length);
  const std::string shown = "the save name \"" + shownText({article.saveName, length}) + "\"";
  if (length == 0)
    warnings.article(number, 0, "it has no save name: F2 exports nothing");
  else if (length == sizeof article.saveName)
    warnings.article(number, 0, shown + " has no terminating zero: F2 exports nothing");
  else if (const char* refusal = saveNameProblem(name))
    warnings.article(number, 0, shown + " " + refusal + ": F2 will refuse it");
}

// Walks the lines as the reader draws them, noting what shows badly.
struct TextWalk {
  // The walk keeps its state from line to line, because a colour stays in force over line ends.
  // Lines must be passed in order, with finish called once after the last.
  Warnings& warnings;
  int number;
  bool coloured = false;   // a colour markup has been passed
  bool earlyText = false;  // a glyph was drawn before the first markup
  // Stays 0 until the first markup; glyphs drawn before that are counted under 0.
  uint8_t colour = 0;
  std::map<uint8_t, long> glyphsInColour;

  // `i` counts bytes and `column` counts places on the screen. They part at a markup, which takes
  // up bytes but no column.
  void line(const uint8_t* bytes, int lineNumber) {
    int column = 0;
    bool wide = false;
    for (int i = 0; i < TextLineBytes; ++i, ++column) {
      uint8_t b = bytes[i];
      if (isColourMarkup(bytes, size_t(i), TextLineBytes)) {
        // The third byte of a markup is its colour letter.
        markup(bytes[i + 2], lineNumber);
        i += MarkupBytes;
        // A markup can be the last thing in the line; stopping here keeps the next read inside the
        // line's bytes. Otherwise the byte after the markup is drawn in this same pass, at the
        // column the markup stood at.
        if (i >= TextLineBytes) break;
        b = bytes[i];
        // One markup is taken for each character drawn, so a second one directly behind it is not
        // looked at again as a markup: its bytes fall through and count as glyphs.
        if (isColourMarkup(bytes, size_t(i), TextLineBytes) && column < LaidOutColumns)
          warnings.article(number, lineNumber, "a colour markup straight after another is drawn as characters");
      }
      // Tested after the markup and not in the loop's condition, so a markup that follows 80
      // characters still changes the colour for the next line.
      if (column == LaidOutColumns) break;
      if (!drawsPixels(b)) continue;
      // The 80th column is laid out, so its glyph is counted below, but it cannot be seen. Only a
      // glyph with pixels there makes the line too wide; spaces do not.
      if (column >= ShownColumns) wide = true;
      if (!coloured) earlyText = true;
      ++glyphsInColour[colour];
    }
    if (wide)
      warnings.article(number, lineNumber,
                       "the line is wider than the " + std::to_string(ShownColumns) + " columns the reader shows");
  }

  void markup(uint8_t code, int lineNumber) {
    coloured = true;
    colour = code;
    // A zero entry in the colour table marks a letter without a colour. The letter still becomes
    // the current colour, so its glyphs are counted under it.
    if (ReaderState.ColourTable[code] == 0)
      warnings.article(number, lineNumber, "unknown colour letter " + quoted(code) + ": the text is drawn black");
  }

  void finish() {
    if (earlyText)
      warnings.article(number, 0,
                       "text before its first colour markup takes the colour the article shown before "
                       "left (black at start-up)");
    // Finds the colour with the most glyphs, starting from the last one so that a tie goes to it.
    // With 500 glyphs in one colour and 20 in a final other one, the first is the body and a
    // warning follows; with 50 each there is none. Looking up a colour without glyphs adds a zero
    // entry, which a std::map allows during the loop.
    uint8_t body = colour;
    for (const auto& [code, count] : glyphsInColour)
      if (count > glyphsInColour[body]) body = code;
    if (coloured && colour != body)
      warnings.article(number, 0,
                       "the colour " + quoted(colour) +
                           " is left open at the end (it carries into the "
                           "next article shown); most of the text is in " +
                           quoted(body));
  }
};

void checkText(Warnings& warnings, int number, const Article& article) {
  if (article.lineCount > 0) {
    const uint8_t* first = article.lines;
    bool cut = false;
    // Follows the same rule for markup as TextWalk: it is skipped without using a column, and the
    // byte behind it is drawn.
    for (int i = 0, column = 0; i < TextLineBytes && column < LaidOutColumns; ++i, ++column) {
      if (isColourMarkup(first, size_t(i), TextLineBytes)) i += MarkupBytes;
      if (i >= TextLineBytes) break;
      if (first[i] == Space) continue;
      // A glyph with pixels in the hidden rows is cut. Low characters whose upper rows are blank,
      // as a full stop usually is, do not count.
      for (int row = 0; row < HiddenGlyphRows; ++row) cut = cut || glyphOf(first[i])[row] != 0;
    }
    if (cut)
      warnings.article(number, 1, "the band's top edge cuts the first line in half: begin the text with an empty line");
  }
  TextWalk walk{warnings, number, false, false, 0, {}};
  for (int line = 0; line < article.lineCount; ++line)
    walk.line(article.lines + size_t(line) * TextLineBytes, line + 1);
  walk.finish();
}

void checkPlacements(Warnings& warnings, int number, const Article& article) {
  for (int k = 0; k < article.placementCount; ++k) {
    const Placement& placement = article.placements[k];
    // The capacity test must stay first, since it keeps the number from indexing past the picture
    // table.
    if (placement.picture >= PictureCapacity || !GraphicsState.PictureTable[placement.picture].pixels)
      warnings.article(number, 0,
                       "placement " + std::to_string(k + 1) + " names picture " + std::to_string(placement.picture) +
                           ", which the issue does not have");
  }
}

// An article with nothing to show: beyond the archive's texts, or without text, title, save name
// and placements.
bool isEmpty(const Article& article) {
  // Without lines the other fields are not looked at, so a title alone does not make such an
  // article count as filled.
  if (!article.lines) return true;
  bool titled = false;
  for (uint8_t code : article.title) titled = titled || drawsPixels(code);
  return article.lineCount == 0 && !titled && article.saveName[0] == 0 && article.placementCount == 0;
}

// "1 to 18", "19", "3, 5 to 7": the numbers from `from` below `to` that `chosen` picks.
std::string numberRuns(int from, int to, bool (*chosen)(int), int& count) {
  // Joins neighbouring numbers into runs and gives their total in `count`. Choosing 3, 5, 6 and 7
  // returns "3, 5 to 7" with a count of 4; choosing none returns an empty text and 0.
  std::string runs;
  count = 0;
  for (int n = from; n < to; ++n) {
    if (!chosen(n)) continue;
    int last = n;
    while (last + 1 < to && chosen(last + 1)) ++last;
    runs += (runs.empty() ? "" : ", ") + std::to_string(n) + (last > n ? " to " + std::to_string(last) : "");
    count += last - n + 1;
    // Continues behind the run; the number after it has been tested already or is the end of the
    // range.
    n = last;
  }
  return runs;
}

// The sections list fixed articles: empty ones show as blank rows, and articles after the last
// section are never shown.
void checkSections(Warnings& warnings) {
  int end = 0;
  for (const Section& section : MenuState.SectionTable) {
    // `last` is one past the section's end: first 5 with a count of 3 covers 5 to 7, which is why
    // the message prints last - 1.
    int first = section.first, last = section.first + section.count;
    // The greatest end over the sections, whatever their order in the table; the search for unseen
    // articles starts there.
    end = std::max(end, last);
    int count = 0;
    std::string empty = numberRuns(
        first, last, [](int n) { return isEmpty(ContentState.Articles[n]); }, count);
    if (count > 0)
      warnings.issue("menu section " + std::to_string(&section - MenuState.SectionTable) + " lists articles " +
                     std::to_string(first) + " to " + std::to_string(last - 1) + ", and " + empty +
                     (count == 1 ? " is" : " are") +
                     " empty: the contents list shows untitled rows that open empty pages");
  }
  int count = 0;
  std::string unseen = numberRuns(
      end, ArticleCapacity, [](int n) { return !isEmpty(ContentState.Articles[n]); }, count);
  if (count > 0)
    warnings.issue("article" + std::string(count == 1 ? " " : "s ") + unseen + (count == 1 ? " is" : " are") +
                   " in no menu section: the viewer never shows " + (count == 1 ? "it" : "them"));
}

}  // namespace

Problems loadedIssueWarnings() {
  Warnings warnings;
  checkHighlights(warnings);
  checkPointer(warnings);
  checkMenuBackground(warnings);
  checkStrip(warnings, HeaderStripPicture, "header", 80, "above the text");
  checkStrip(warnings, FooterStripPicture, "footer", 20, "below the text");
  checkSections(warnings);
  for (int number = 0; number < ArticleCapacity; ++number) {
    const Article& article = ContentState.Articles[number];
    // Empty articles are passed over, as checkSections has reported those that a section lists.
    // Otherwise each unused number would be warned about for its missing save name.
    if (isEmpty(article)) continue;
    checkTitle(warnings, number, article);
    checkSaveName(warnings, number, article);
    checkText(warnings, number, article);
    checkPlacements(warnings, number, article);
  }
  return warnings.problems;
}

}  // namespace tarnwick
