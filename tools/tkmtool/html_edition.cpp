// tkmtool html ARCHIVE DIR: the issue as a static web edition that reads from the folder alone,
// drawn at the viewer's 640x480 geometry: index.html is the main menu, section-N.html the
// contents lists, article-NN.html the articles, each one long page of real text in the issue's
// font over the reader's background with its pictures where the reader places them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "archive/code_page_437.h"
#include "archive/content.h"
#include "display/display.h"
#include "edition_folder.h"
#include "edition_text.h"
#include "file_bytes.h"
#include "html_assets.h"
#include "html_pictures.h"
#include "issue_loading.h"
#include "music_render.h"
#include "png_files.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "subcommands.h"
#include "web_font.h"

namespace fs = std::filesystem;

namespace {

// Loads an archive into the viewer's own tables and writes them out as HTML pages, a style sheet,
// PNG files and, where there is a module, a music file. runHtml hands the arguments to one
// Edition, whose writeAll fixes the order: music first, because the bar of every page asks whether
// there is any, then the pages, the style sheet and the pictures. On the way the writers add each
// picture number they refer to into one set, and writePictures exports just that set. The first
// failure leaves its message in the shared error string and ends the run.
constexpr const char* HtmlUsage =
    "usage: tkmtool html [--music FILE.xm] ARCHIVE DIR\n"
    "Writes ARCHIVE into the new or empty folder DIR as a web edition that reads in a browser\n"
    "from the folder alone: index.html is the main menu. The music is tk_theme.xm beside\n"
    "ARCHIVE unless --music names another module; without one the pages have no play button.\n";

constexpr const char* MusicFile = "music.ogg";
constexpr int MusicMaxSeconds = 15 * 60;
// Pixels per text line: an article of 30 lines is 480 pixels high before its pictures are counted.
constexpr int LineHeight = 16;

// The reader's default speed (step 8, factor 2) keeps a picture 2 pixels lower against the text
// grid than its placement alone: picture row r stands on article row y + r + 1.
constexpr int PictureDrop = 1;

// Eight bytes hold the hash sign, six digits and the terminator exactly; channels of 255, 0 and 16
// give #ff0010.
std::string hexColour(Rgb565 colour) {
  const WidenedRgb c = widenRgb565Pixel(colour);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

// Works byte by byte, which leaves UTF-8 whole: the bytes of a longer character are all 128 or
// above and can't match the four marks. Single quotes pass unchanged, so an attribute holding this
// text must stand in double quotes.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// The star takes `digits` as the least width, filled with zeros: article 7 with 2 digits becomes
// article-07.html, while 123 keeps all its digits.
std::string numberedName(const char* stem, int number, int digits, const char* extension) {
  char name[48];
  std::snprintf(name, sizeof name, "%s%0*d.%s", stem, digits, number, extension);
  return name;
}

std::string pictureFile(int picture) { return numberedName("pictures/", picture, 3, "png"); }
std::string articleFile(int article) { return numberedName("article-", article, 2, "html"); }
// Sections count from 0 in the tables and from 1 in file names, so section 0 is section-1.html.
// Articles and pictures keep their table numbers.
std::string sectionFile(int section) { return numberedName("section-", section + 1, 1, "html"); }

// The range tests must come first, as they guard the table access: a number outside the table
// counts as a picture that isn't loaded.
bool isLoaded(int picture) {
  return picture >= 0 && picture < PictureCapacity && PictureTable[picture].pixels != nullptr &&
         PictureTable[picture].width > 0 && PictureTable[picture].height > 0;
}

// A placed or sprite picture: row 0 is hidden by the style sheet, as the viewer never draws it.
std::string pictureTag(int picture, int left, int top) {
  // Nothing is checked here. Callers ask isLoaded first and add the number to `pictures`
  // themselves; without that the tag would name a file that is never written.
  const Picture& p = PictureTable[picture];
  return "<img class=\"picture\" src=\"" + pictureFile(picture) + "\" alt=\"\" width=\"" + std::to_string(p.width) +
         "\" height=\"" + std::to_string(p.height) + "\" style=\"left:" + std::to_string(left) +
         "px;top:" + std::to_string(top) + "px\">";
}

// `music` and `readingOrder` must be settled before the first page, since bar and writeArticle
// read them, while `pictures` grows until the style sheet is done. Being a set, it has a picture
// used on several pages exported once.
struct Edition {
  fs::path folder;
  int textCount = 0;
  bool music = false;
  std::vector<int> readingOrder;  // the articles of the sections, in order
  std::set<int> pictures;         // the pictures the pages show
  std::string error;

  bool write(const std::string& name, const std::string& text) { return writeTextFile(folder / name, text, error); }

  // Only the title is escaped here. The attributes and the body go in as they stand, so callers
  // must pass finished markup.
  std::string page(const std::string& title, const std::string& bodyAttributes, const std::string& body) const {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
           "content=\"width=640\">\n<title>" +
           escaped(title) +
           "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n"
           "</head>\n<body " +
           bodyAttributes + ">\n" + body + "<script src=\"edition.js\" defer></script>\n</body>\n</html>\n";
  }

  // The links of a page's top bar, and the music's play button where there is music.
  std::string bar(const std::string& links) const {
    std::string text = "<nav class=\"bar\">" + links;
    if (music) text += "<a id=\"play\" href=\"" + std::string(MusicFile) + "\">\u266A Play</a>";
    text += "</nav>\n";
    // With preload off, the browser is asked not to fetch the sound before it is played.
    if (music) text += "<audio id=\"music\" src=\"" + std::string(MusicFile) + "\" preload=\"none\" loop></audio>\n";
    return text;
  }

  // The result is a whole style attribute with its leading space, or nothing, so it can follow the
  // class attribute directly. It also records the picture for export, which is why the method
  // isn't const.
  std::string screenBackground() {
    if (!isLoaded(MenuBackgroundPicture)) return "";
    pictures.insert(MenuBackgroundPicture);
    return " style=\"background:url(" + pictureFile(MenuBackgroundPicture) + ")\"";
  }

  bool writeMenu() {
    std::string body =
        "<main class=\"screen menu\"" + screenBackground() + ">\n" + bar("") + "<h1 class=\"hidden\">Contents</h1>\n";
    for (int s = 0; s < SectionCount; ++s) {
      const MenuZone& zone = MenuZones[s];
      const MenuHighlightSprite& sprite = MenuHighlight[s];
      // Zone edges are inclusive, hence the + 1: left 100 and right 299 make a link 200 pixels
      // wide.
      body += "<a class=\"entry" + std::string(s == 0 ? " selected" : "") + "\" href=\"" + sectionFile(s) +
              "\" style=\"left:" + std::to_string(zone.left) + "px;top:" + std::to_string(zone.top) +
              "px;width:" + std::to_string(zone.right - zone.left + 1) +
              "px;height:" + std::to_string(zone.bottom - zone.top + 1) + "px\"><span class=\"hidden\">Section " +
              std::to_string(s + 1) + "</span>";
      // blitRows puts picture row r on line y + r - 1.
      if (isLoaded(sprite.picture)) {
        pictures.insert(sprite.picture);
        // The image sits inside the link, so the zone's corner is taken off: a sprite at y 121 in
        // a zone with top 100 gets top 20.
        body += pictureTag(sprite.picture, sprite.x - zone.left, sprite.y - 1 - zone.top);
      }
      body += "</a>\n";
    }
    body += "</main>\n";
    return write("index.html", page("Contents", "data-screen=\"menu\"", body));
  }

  std::vector<int> sectionArticles(int section) const {
    std::vector<int> articles;
    for (int k = 0; k < SectionTable[section].count; ++k) {
      const int number = SectionTable[section].first + k;
      // Keeps a section that runs past the article table from reaching beyond its end; the numbers
      // too high are left out.
      if (number < ArticleCapacity) articles.push_back(number);
    }
    return articles;
  }

  // Takes the entries in table order and marks the first as selected. The links are built with
  // articleFile, the same function that names the pages in writeArticle, so the two can't drift
  // apart.
  bool writeList(int section) {
    std::string body = "<main class=\"screen list\"" + screenBackground() + ">\n" +
                       bar("<a href=\"index.html\">Menu</a>") +
                       "<div class=\"window\"></div><div class=\"frame\"></div>\n" + "<h1 class=\"hidden\">Section " +
                       std::to_string(section + 1) + "</h1>\n<ol>\n";
    bool first = true;
    for (int number : sectionArticles(section)) {
      body += "<li><a" + std::string(first ? " class=\"selected\"" : "") + " href=\"" + articleFile(number) + "\">" +
              escaped(titleText(Articles[number])) + "</a></li>\n";
      first = false;
    }
    body += "</ol>\n</main>\n";
    return write(sectionFile(section),
                 page("Section " + std::to_string(section + 1), "data-screen=\"list\" data-back=\"index.html\"", body));
  }

  // A section covers `first` up to but not including `first + count`: first 10 and count 5 take 10
  // to 14. An empty section matches nothing.
  int sectionOf(int article) const {
    for (int s = 0; s < SectionCount; ++s)
      if (article >= SectionTable[s].first && article < SectionTable[s].first + SectionTable[s].count) return s;
    // Not reached for the numbers in readingOrder, as they come from these same section ranges.
    return 0;
  }

  // The text as the reader lays it out, the colour carried in from the article read before. (The
  // page puts a line end straight after <pre>, which HTML drops, so that an empty first line stays.)
  std::string articleText(const Article& article, uint8_t& colour) const {
    std::string text;
    for (int line = 0; line < article.lineCount; ++line) {
      // Line ends go between lines, not after the last: three lines get two.
      if (line > 0) text += "\n";
      // Lines must be taken in order, because `colour` runs on from one to the next. A run of
      // colour 17 gets class c17, for which writeStyleSheet makes the rule.
      for (const ColourRun& run : lineRuns(article, line, colour))
        text += "<span class=\"c" + std::to_string(run.colour) + "\">" + escaped(run.text) + "</span>";
    }
    return text;
  }

  // `position` counts in readingOrder and is not an article number, so Previous and Next lead
  // across section borders. `colour` is handed on from call to call, so the articles must be
  // written in reading order.
  bool writeArticle(size_t position, uint8_t& colour) {
    const int number = readingOrder[position];
    const Article& article = Articles[number];
    const std::string back = sectionFile(sectionOf(number));
    std::string links = "<a href=\"" + back + "\">Contents</a>";
    std::string attributes = "data-screen=\"reader\" data-back=\"" + back + "\"";
    if (position > 0)
      links += "<a rel=\"prev\" href=\"" + articleFile(readingOrder[position - 1]) + "\">\u25C4 Previous</a>";
    if (position + 1 < readingOrder.size())
      links += "<a rel=\"next\" href=\"" + articleFile(readingOrder[position + 1]) + "\">Next \u25BA</a>";

    // The height is given outright and must reach the lowest picture: 10 lines make 160, and a
    // picture 100 high at y 120 raises that to 120 + 1 + 100 = 221.
    int height = LineHeight * article.lineCount;
    std::string placed;
    // The count is a stored value and the array has a fixed size, so the smaller of the two bounds
    // the loop.
    for (int k = 0; k < std::min<int>(article.placementCount, PlacementCapacity); ++k) {
      const Placement& p = article.placements[k];
      // A placement without a loaded picture adds neither a tag nor height.
      if (!isLoaded(p.picture)) continue;
      pictures.insert(p.picture);
      placed += pictureTag(p.picture, p.x, p.y + PictureDrop) + "\n";
      height = std::max(height, p.y + PictureDrop + PictureTable[p.picture].height);
    }
    // An untitled article is named by its number, so the page title and heading are not left
    // empty.
    const std::string title = titleText(article).empty() ? "Article " + std::to_string(number) : titleText(article);
    std::string body = "<div class=\"page\">\n<header>" + bar(links) + "<h1 class=\"hidden\">" + escaped(title) +
                       "</h1></header>\n<article style=\"height:" + std::to_string(height) + "px\">\n<pre>\n" +
                       articleText(article, colour) + "</pre>\n" + placed + "</article>\n<footer></footer>\n</div>\n";
    return write(articleFile(number), page(title, attributes, body));
  }

  // The font and one class per colour index, then the fixed rules.
  bool writeStyleSheet() {
    // The font is carried inside the style sheet as base64, so no font file stands beside the
    // pages.
    std::string css = "@font-face { font-family: \"Tarnwick Issue\"; src: url(data:font/ttf;base64," +
                      base64(trueTypeFont({Font, FontBytes}, shownCodePoint, "Tarnwick Issue")) +
                      ") format(\"truetype\"); }\n";
    // The running colour is one byte, so all 256 values get a class, whether a text uses them or
    // not.
    for (int c = 0; c < 256; ++c) css += ".c" + std::to_string(c) + " { color: " + hexColour(ColourTable[c]) + "; }\n";
    css += ".list li a { color: " + hexColour(ListNormalColour) + "; }\n";
    css +=
        ".list li a.selected, .list li a:hover, .list li a:focus { color: " + hexColour(ListHighlightColour) + "; }\n";
    css += ".list .frame { border: 1px solid " + hexColour(ListFrameColour) + "; }\n";
    css += frameStripRule("header", HeaderStripPicture, 0) + frameStripRule("footer", FooterStripPicture, 462);
    if (isLoaded(PointerPicture)) {
      pictures.insert(PointerPicture);
      // The hot spot is the picture's top left corner; `auto` is the fallback CSS requires after a
      // cursor image.
      css += "body { cursor: url(" + pictureFile(PointerPicture) + ") 0 0, auto; }\n";
    }
    // The fixed rules come last, so they win over the generated ones where both are equally
    // specific.
    return write("style.css", css + HtmlStyleSheet);
  }

  // A strip is drawn when it is a whole-width one, as the reader's background takes it.
  std::string frameStripRule(const char* box, int strip, int firstLine) {
    std::string layers;
    if (isLoaded(strip) && PictureTable[strip].width == ScreenWidth) {
      pictures.insert(strip);
      // CSS paints the first layer of a background on top, so the strip must stand before the
      // clean background.
      layers = "url(" + pictureFile(strip) + ") 0 0 no-repeat padding-box, ";
    }
    return ".page " + std::string(box) + " { background: " + layers + "url(clean.png) 0 -" + std::to_string(firstLine) +
           "px border-box; }\n";
  }

  static std::string base64(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
      // Three bytes make one 24-bit number, cut into four digits of 6 bits. Bytes missing at the
      // end count as 0 and their digits become =, so the single byte 77 gives TQ==.
      const uint32_t n =
          bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
      text += digits[n >> 18 & 63];
      text += digits[n >> 12 & 63];
      text += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
      text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
  }

  bool writePng(const std::string& name, const std::vector<uint32_t>& rgba, int width, int height) {
    std::vector<uint8_t> png;
    return encodePngRgba(width, height, rgba.data(), png, error) && writeFileBytes(folder / name, png, error);
  }

  // The pointer and the frame strips are the keyed pictures; the keyed blits never draw a row's
  // last column either.
  bool writePictures() {
    std::error_code problem;
    // A folder that already exists is no error, so `problem` is tested instead of the return
    // value.
    fs::create_directories(folder / "pictures", problem);
    if (problem) {
      error = (folder / "pictures").string() + ": " + problem.message();
      return false;
    }
    // Each number passed isLoaded before it was added, so the pixels and sizes can be used here
    // without another test.
    for (int number : pictures) {
      const Picture& p = PictureTable[number];
      const bool keyed = number == PointerPicture || number == HeaderStripPicture || number == FooterStripPicture;
      std::vector<uint32_t> rgba = widenedPicture(p.pixels, p.width, p.height, keyed);
      // Clears the last pixel of each row to transparent: at width 32 these are indexes 31, 63, 95
      // and so on.
      if (keyed)
        for (int row = 0; row < p.height; ++row) rgba[size_t(row) * p.width + p.width - 1] = 0;
      if (!writePng(pictureFile(number), rgba, p.width, p.height)) return false;
    }
    // Written in every edition, because the header and footer rules name it even when there are no
    // strips.
    return writePng("clean.png", widenedPicture(CleanReaderBackground, ScreenWidth, ScreenHeight, false), ScreenWidth,
                    ScreenHeight);
  }

  bool writeMusic(const std::string& modulePath, bool given) {
    std::error_code problem;
    // Only the default module may be missing. One named with --music goes to the renderer
    // unchecked, so a failure there ends the run instead of dropping the music.
    if (!given && !fs::exists(modulePath, problem)) return true;  // no music beside the archive: no button
    std::vector<uint8_t> ogg;
    if (!renderModuleToOgg(modulePath, MusicMaxSeconds, ogg, error)) return false;
    music = true;
    return writeFileBytes(folder / MusicFile, ogg, error);
  }

  bool writeAll(const std::string& modulePath, bool musicGiven) {
    // Sections are strung together in table order; an article that belongs to no section gets no
    // page.
    for (int s = 0; s < SectionCount; ++s)
      for (int number : sectionArticles(s)) readingOrder.push_back(number);
    if (!writeMusic(modulePath, musicGiven) || !writeMenu()) return false;
    for (int s = 0; s < SectionCount; ++s)
      if (!writeList(s)) return false;
    uint8_t colour = 0;  // CurrentColour at start-up
    for (size_t position = 0; position < readingOrder.size(); ++position)
      if (!writeArticle(position, colour)) return false;
    return writeStyleSheet() && write("edition.js", HtmlScript) && writePictures();
  }
};

}  // namespace

int runHtml(int argc, char** argv) {
  std::string modulePath;
  bool musicGiven = false;
  // The option counts only as the first argument and with a value after it. Taking both off leaves
  // ARCHIVE and DIR at argv[0] and argv[1] either way.
  if (argc >= 2 && std::strcmp(argv[0], "--music") == 0) {
    modulePath = argv[1];
    musicGiven = true;
    argc -= 2, argv += 2;
  }
  // A status of 0 or more ends the run with it; a negative one means go on.
  if (int status = checkArguments(argc, argv, 2, HtmlUsage); status >= 0) return status;
  if (!musicGiven) modulePath = (fs::absolute(argv[0]).parent_path() / "tk_theme.xm").string();

  Edition edition;
  // The paths are made absolute before loadIssue, which changes the current folder while it works.
  edition.folder = fs::absolute(argv[1]);
  modulePath = fs::absolute(modulePath).string();
  // The archive is loaded before the folder is made, so a damaged archive leaves no new folder
  // behind.
  if (!loadIssue(argv[0], edition.textCount, edition.error) || !makeEditionFolder(edition.folder, edition.error) ||
      !edition.writeAll(modulePath, musicGiven)) {
    std::fprintf(stderr, "tkmtool html: %s\n", edition.error.c_str());
    return 1;
  }
  return 0;
}
