// The web edition in a real browser: headless Chromium opens every page of the edition of the
// demo issue and of a small archive built by the tests, and what it shows is held against the
// archive as the viewer loads it. One browser run per archive; the run's records are shared by the
// tests of that archive.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "archive/code_page_437.h"
#include "archive/content.h"
#include "common/file_bytes.h"
#include "common/issue_loading.h"
#include "reader/colour_markup.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"
#include "web_edition/html_page.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// What the browser reported about one page.
struct PageFacts {
  std::vector<std::string> titles, lines, links, linkTexts, fonts, head, structure;
  std::vector<std::pair<std::string, std::string>> entries, digests;  // (page or file, section or digest)
  struct Span {
    int line, column;
    std::string colour, text;
  };
  std::vector<Span> spans;
  struct Image {
    std::string source;
    int naturalWidth, naturalHeight;
    double left, top, width, height;
    std::string alt;
  };
  std::vector<Image> images;
};

struct BrowserRun {
  int status = -1;
  std::map<std::string, PageFacts> pages;
  std::vector<std::string> requests;
  std::map<std::string, std::string> keys;  // "PAGE KEYS" -> "PAGE SCROLLY"
  std::string music;                        // its length in seconds, or "none"
  // The records of the other windows and modes, by kind, each without its kind.
  std::map<std::string, std::vector<std::vector<std::string>>> records;
};

// The words the browser searches for: common, rare, one in no article, one in a title only.
const char* const SearchWords = "the tarnwick zzzzq edges";

BrowserRun inspectEdition(const std::string& folder, const std::string& shotPage, const std::string& shotFile) {
  const ToolResult run = runCommand("node " SOURCE_DIR "/tests/browser-support/inspect_edition.js chromium '" + folder +
                                    "' " + shotPage + " '" + shotFile + "' " + SearchWords);
  BrowserRun browser;
  browser.status = run.status;
  std::stringstream stream(run.output);
  std::string line;
  PageFacts* page = nullptr;
  while (std::getline(stream, line)) {
    const std::vector<std::string> f = splitTabs(line);
    if (f.empty()) continue;
    if (f[0] == "request" && f.size() > 1) browser.requests.push_back(f[1]);
    if (f[0] == "keys" && f.size() > 3) browser.keys[f[1] + " " + f[2]] = f[3];
    if (f[0] == "music" && f.size() > 1) browser.music = f[1];
    if (f[0] == "page" && f.size() > 1) page = &browser.pages[f[1]];
    browser.records[f[0]].push_back(std::vector<std::string>(f.begin() + 1, f.end()));
    if (!page) continue;
    if (f[0] == "title") page->titles.push_back(f.size() > 1 ? f[1] : "");
    if (f[0] == "link" && f.size() > 1) page->links.push_back(f[1]);
    if (f[0] == "link" && f.size() > 1) page->linkTexts.push_back(f.size() > 2 ? f[2] : "");
    if (f[0] == "font" && f.size() > 2) page->fonts.push_back(f[1] + " " + f[2]);
    if (f[0] == "head") page->head.assign(f.begin() + 1, f.end());
    if (f[0] == "structure") page->structure.assign(f.begin() + 1, f.end());
    if (f[0] == "entry" && f.size() > 2) page->entries.push_back({f[1], f[2]});
    if (f[0] == "digest" && f.size() > 2) page->digests.push_back({f[1], f[2]});
    if (f[0] == "line" && f.size() > 1) page->lines.push_back(f.size() > 2 ? f[2] : "");
    if (f[0] == "span" && f.size() > 4) page->spans.push_back({std::stoi(f[1]), std::stoi(f[2]), f[3], f[4]});
    if (f[0] == "image" && f.size() > 7)
      page->images.push_back({f[1], std::stoi(f[2]), std::stoi(f[3]), std::stod(f[4]), std::stod(f[5]), std::stod(f[6]),
                              std::stod(f[7]), f.size() > 8 ? f[8] : ""});
  }
  return browser;
}

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80)
    s += char(c);
  else if (c < 0x800)
    s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
  else
    s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
  return s;
}
std::string decoded(uint8_t code) { return utf8(code == 0 ? U'\u2400' : codePoint437(code)); }

// The colour as the browser reports it: each Rgb565 channel widened with its top bits repeated.
std::string cssColour(Rgb565 c) {
  const int r = c >> 11, g = c >> 5 & 63, b = c & 31;
  return "rgb(" + std::to_string(r << 3 | r >> 2) + ", " + std::to_string(g << 2 | g >> 4) + ", " +
         std::to_string(b << 3 | b >> 2) + ")";
}

// A line as a reader sees it in the simplest reading: every markup 8, 2, c taken out (c sets the
// colour), then the first 80 characters, trailing blanks dropped. The demo issue's texts and the
// plain lines of the test issue read the same under the viewer's exact rule.
struct ExpectedLine {
  std::string text;
  std::vector<uint8_t> colours;  // one per character
  std::vector<std::string> characters;
};
ExpectedLine plainReading(const uint8_t* line, uint8_t& colour) {
  ExpectedLine expected;
  int lastVisible = 0;
  for (int i = 0; i < TextLineBytes && expected.characters.size() < 80; ++i) {
    if (isColourMarkup(line, size_t(i), TextLineBytes)) {
      colour = line[i + 2];
      i += 2;
      continue;
    }
    expected.characters.push_back(decoded(line[i]));
    expected.colours.push_back(colour);
    if (line[i] != ' ') lastVisible = int(expected.characters.size());
  }
  expected.characters.resize(lastVisible);
  expected.colours.resize(lastVisible);
  for (const std::string& c : expected.characters) expected.text += c;
  return expected;
}

std::string listTitle(const Article& article) {
  int length = 78;
  while (length > 0 && (article.title[length - 1] == ' ' || article.title[length - 1] == 0)) --length;
  std::string text;
  for (int i = 0; i < length; ++i) text += decoded(article.title[i]);
  return text;
}

std::string articlePage(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "article-%02d.html", number);
  return name;
}

std::vector<int> readingOrder() {
  std::vector<int> order;
  for (const Section& s : MenuState.SectionTable)
    for (int k = 0; k < s.count; ++k) order.push_back(s.first + k);
  return order;
}

// Splits the characters of the browser's spans back into per-character colours of a line.
std::map<std::pair<int, int>, std::string> spanColours(const PageFacts& page) {
  std::map<std::pair<int, int>, std::string> colours;
  for (const PageFacts::Span& span : page.spans) {
    int column = span.column;
    for (size_t i = 0; i < span.text.size(); ++column) {
      size_t length = (uint8_t(span.text[i]) < 0x80) ? 1 : (uint8_t(span.text[i]) < 0xE0 ? 2 : 3);
      colours[{span.line, column}] = span.colour;
      i += length;
    }
  }
  return colours;
}

struct RawImage {
  bool ok = false;
  std::vector<uint8_t> rgb;  // 640x480x3
};
RawImage readRgb(const std::string& path, int width = 640, int height = 480) {
  PngPixels png = readPngPixels(path);
  return {png.ok && png.width == width && png.height == height, std::move(png.bytes)};
}

// The viewer shows the first article of the first section at its start, the pointer moved off to
// the lower right where it scrolls nothing; then F2 exports the article, as `exported` in `folder`.
void captureViewerAtArticleStart(const std::string& archive, const std::string& folder, const std::string& shot,
                                 const std::string& exported) {
  TestFolder run;
  fs::copy_file(archive, run.file("tkm02.dat"));
  ViewerResult result = runViewer({.folder = run.path,
                                   .script = "at 10 key down Enter\nat 12 key up Enter\nat 80 key down Enter\n"
                                             "at 82 key up Enter\nat 90 mouse 630 440\nat 100 capture shot.png\n"
                                             "at 102 key down F2\nat 104 key up F2\nat 110 quit\n",
                                   .card = {},
                                   .args = {"/ns"},
                                   .environment = {}});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  fs::copy_file(run.file("shot.png"), fs::path(folder) / shot);
  const fs::path saved = fs::path(run.path) / std::string(exportName(ContentState.Articles[MenuState.SectionTable[0].first]));
  if (fs::exists(saved)) fs::copy_file(saved, fs::path(folder) / exported);
}

// The test issue: built by the tests' own archive writer, not by pack, with text that tries the
// layout's edges and the web's special characters, pictures of both member kinds, and no music.
TestIssue smallIssue() {
  TestIssue issue = standardIssue();
  const std::string markup = "\x08\x02";
  issue.articles[0].title = "Edges & <angles> \x81\xE1";
  issue.articles[0].text = textLines({
      "",
      markup + "Y" + "Yellow " + markup + "R" + "red " + markup + "G" + "green",
      "Carried on the next line   ",
      std::string("Code page: \xB0\xB1\xB2 \xE1 \x01 <b>&amp;</b>"),
      markup + "R" + markup + "G" + "doubled",
      markup + "G" + std::string(85, 'x') + "overflow",
  });
  issue.articles[0].placements = {{40, 20, 7}, {300, 50, 8}};
  issue.articles[1].text = textLines({"Green, carried from the article before", markup + "C" + "cyan"});
  issue.articles[1].placements = {{0, 0, 5}};
  return issue;
}

struct Edition {
  std::string archive, folder;
  TestFolder place;
  BrowserRun browser;
  std::string shotPage;
  bool music = false;
  bool edgeLines = false;  // the test issue's article 0, line 4 needs the exact layout rule

  void make(const std::string& archivePath, const std::string& first, bool expectMusic) {
    archive = archivePath;
    folder = place.file("web");
    shotPage = first;
    music = expectMusic;
    const ToolResult html = runCommand(std::string(TKMTOOL_BIN) + " html '" + archive + "' '" + folder + "' 2>&1");
    ASSERT_EQ(html.status, 0) << html.output;
    browser = inspectEdition(folder, shotPage, place.file("browser.png"));
    ASSERT_EQ(browser.status, 0);
    int textCount = 0;
    std::string error;
    ASSERT_TRUE(loadIssue(archive, "tkmtool html", textCount, error)) << error;
    captureViewerAtArticleStart(archive, place.path, "viewer.png", "exported.txt");
  }
};

// Loaded once per archive: the browser run is the slow part.
Edition& demoEdition() {
  static std::unique_ptr<Edition> edition;
  if (!edition) {
    edition = std::make_unique<Edition>();
    edition->make(DEMO_DIR "/tkm02.dat", "article-00.html", true);
  }
  return *edition;
}

Edition& smallEdition() {
  static std::unique_ptr<Edition> edition;
  static TestFolder source;
  if (!edition) {
    writeIssue(source.path, smallIssue());
    edition = std::make_unique<Edition>();
    edition->edgeLines = true;
    edition->make(source.file("tkm02.dat"), "article-00.html", false);
  }
  return *edition;
}

class WebEdition : public testing::TestWithParam<Edition& (*)()> {
 protected:
  Edition& edition() {
    Edition& e = GetParam()();
    int textCount = 0;
    std::string error;
    EXPECT_TRUE(loadIssue(e.archive, "tkmtool html", textCount, error))
        << error;  // the viewer's globals for this archive
    return e;
  }
};

TEST_P(WebEdition, ListsAndPagesHoldEveryTitle) {
  Edition& e = edition();
  for (int s = 0; s < SectionCount; ++s) {
    const PageFacts& list = e.browser.pages["section-" + std::to_string(s + 1) + ".html"];
    ASSERT_EQ(list.titles.size(), MenuState.SectionTable[s].count + 1u) << "section " << s;  // the heading, then the titles
    for (int k = 0; k < MenuState.SectionTable[s].count; ++k) {
      const int number = MenuState.SectionTable[s].first + k;
      EXPECT_EQ(list.titles[k + 1], listTitle(ContentState.Articles[number])) << "article " << number;
      const PageFacts& page = e.browser.pages[articlePage(number)];
      ASSERT_FALSE(page.titles.empty()) << articlePage(number);
      EXPECT_EQ(page.titles[0], listTitle(ContentState.Articles[number]));
    }
  }
}

TEST_P(WebEdition, ArticleTextAndColoursAreTheReaders) {
  Edition& e = edition();
  uint8_t colour = 0;
  for (int number : readingOrder()) {
    const Article& article = ContentState.Articles[number];
    const PageFacts& page = e.browser.pages[articlePage(number)];
    ASSERT_EQ(page.lines.size(), std::max<size_t>(article.lineCount, 1)) << articlePage(number);
    const auto colours = spanColours(page);
    for (int line = 0; line < article.lineCount; ++line) {
      const ExpectedLine expected = plainReading(article.lines + size_t(line) * TextLineBytes, colour);
      if (e.edgeLines && number == 0 && line == 4) continue;  // the exact rule, tested below
      EXPECT_EQ(page.lines[line], expected.text) << articlePage(number) << " line " << line;
      for (size_t c = 0; c < expected.characters.size(); ++c) {
        if (expected.characters[c] == " ") continue;  // a blank shows no colour
        auto found = colours.find({line, int(c)});
        ASSERT_NE(found, colours.end()) << articlePage(number) << " line " << line << " column " << c;
        EXPECT_EQ(found->second, cssColour(ReaderState.ColourTable[expected.colours[c]]))
            << articlePage(number) << " line " << line << " column " << c;
      }
    }
  }
}

TEST_P(WebEdition, PicturesStandWhereTheReaderPlacesThemAgainstTheText) {
  Edition& e = edition();
  for (int number : readingOrder()) {
    const Article& article = ContentState.Articles[number];
    const PageFacts& page = e.browser.pages[articlePage(number)];
    size_t shown = 0;
    for (int k = 0; k < article.placementCount; ++k) {
      const Placement& p = article.placements[k];
      const Picture& picture = GraphicsState.PictureTable[p.picture];
      if (!picture.pixels) continue;
      ASSERT_LT(shown, page.images.size()) << articlePage(number);
      const PageFacts::Image& image = page.images[shown++];
      char source[32];
      std::snprintf(source, sizeof source, "pictures/%03d.png", p.picture);
      EXPECT_EQ(image.source, source);
      EXPECT_EQ(image.naturalWidth, picture.width);
      EXPECT_EQ(image.naturalHeight, picture.height);
      EXPECT_EQ(image.width, picture.width);
      EXPECT_EQ(image.height, picture.height);
      EXPECT_EQ(image.left, p.x);
      // At the reader's starting speed picture row r stands on text row y + r + 1.
      EXPECT_EQ(image.top, p.y + 1) << articlePage(number) << " placement " << k;
      // Described by the article and the place: "Picture 2 of 'TITLE', at line 5".
      const std::string described = "Picture " + std::to_string(shown) + " of \u2018" + page.titles[0] +
                                    "\u2019, at line " + std::to_string((p.y + 1) / 16 + 1);
      EXPECT_EQ(image.alt, described) << articlePage(number);
    }
    EXPECT_EQ(shown, page.images.size()) << articlePage(number);
  }
}

TEST_P(WebEdition, EverythingComesFromTheFolderInTheIssuesFont) {
  Edition& e = edition();
  ASSERT_FALSE(e.browser.requests.empty());
  const std::string folder = "file://" + fs::canonical(e.folder).string() + "/";
  for (const std::string& url : e.browser.requests)
    EXPECT_TRUE(url.rfind(folder, 0) == 0 || url.rfind("data:", 0) == 0) << url;
  for (const auto& [name, page] : e.browser.pages) {
    EXPECT_NE(std::find(page.fonts.begin(), page.fonts.end(), "Tarnwick Issue loaded"), page.fonts.end()) << name;
    const bool play = std::find(page.links.begin(), page.links.end(), "music.ogg") != page.links.end();
    EXPECT_EQ(play, e.music) << name;
  }
  EXPECT_EQ(fs::exists(fs::path(e.folder) / "music.ogg"), e.music);
}

// The module plays once through, as long as libxmp says it lasts.
TEST_P(WebEdition, MusicIsTheWholeModule) {
  Edition& e = edition();
  if (!e.music) {
    EXPECT_EQ(e.browser.music, "none");
    return;
  }
  xmp_context context = xmp_create_context();
  ASSERT_EQ(xmp_load_module(context, const_cast<char*>(DEMO_DIR "/tk_theme.xm")), 0);
  xmp_start_player(context, 44100, 0);
  xmp_frame_info info{};
  xmp_get_frame_info(context, &info);
  const double length = info.total_time / 1000.0;
  xmp_module_info module{};
  xmp_get_module_info(context, &module);
  const std::string facts = std::string(module.mod->type) + ", " + std::to_string(module.mod->chn) + " channels, " +
                            std::to_string(module.mod->pat) + " patterns, " + std::to_string(module.mod->ins) +
                            " instruments";
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  ASSERT_FALSE(e.browser.music.empty());
  EXPECT_NEAR(std::stod(e.browser.music), length, 1.0) << "libxmp's length " << length;
  // The colophon gives the module's facts as the player reads them and offers the module itself.
  const std::string colophon = readFile(e.folder + "/colophon.html");
  EXPECT_NE(colophon.find(facts), std::string::npos) << facts;
  EXPECT_NE(colophon.find("<a href=\"original/tk_theme.xm\">tk_theme.xm</a>"), std::string::npos);
}

// The viewer's page, or (on an article page) the viewer at a moment.
bool hasLiveViewer(const PageFacts& page) {
  return std::any_of(page.links.begin(), page.links.end(),
                     [](const std::string& link) { return link.rfind(LiveViewerPage, 0) == 0; });
}

// Where the footer's S hint stands: shown only with a live viewer to open.
bool inOptionsHint(int x, int y) {
  return y >= PageHeight - 18 + FooterHintTop && x >= OptionsHint.left && x < OptionsHint.left + OptionsHint.width;
}

// The browser at 1x against the viewer's own capture: every pixel must be the viewer's (the text,
// the pictures, the darkened background, the keyed strips) but for the pointer and the top 16
// rows, where the page's links stand over the header strip, and the S hint where the edition has
// no live viewer: there the strip's blank column stands instead.
TEST_P(WebEdition, ArticleScreenMatchesTheViewersCapture) {
  Edition& e = edition();
  const RawImage browser = readRgb(e.place.file("browser.png"));
  const RawImage viewer = readRgb(e.place.file("viewer.png"));
  ASSERT_TRUE(browser.ok && viewer.ok);
  const Picture& strip = GraphicsState.PictureTable[FooterStripPicture];
  const bool hintHidden = !hasLiveViewer(e.browser.pages[e.shotPage]) && strip.pixels && strip.width == 640;
  const Picture& pointer = GraphicsState.PictureTable[PointerPicture];
  int different = 0, compared = 0, allDifferent = 0, hintLeft = 0;
  for (int y = 0; y < PageHeight; ++y)
    for (int x = 0; x < PageWidth; ++x) {
      const bool underPointer = x >= 630 && y >= 440 && x < 630 + pointer.width && y < 440 + pointer.height;
      const size_t i = 3 * (size_t(y) * PageWidth + x);
      const bool same = std::equal(&browser.rgb[i], &browser.rgb[i] + 3, &viewer.rgb[i]);
      allDifferent += !same;
      if (hintHidden && inOptionsHint(x, y)) {
        const size_t blank = 3 * (size_t(y) * PageWidth + OptionsHint.left - 4);
        hintLeft += !std::equal(&browser.rgb[i], &browser.rgb[i] + 3, &browser.rgb[blank]);
        continue;
      }
      if (y < 16 || underPointer) continue;
      ++compared;
      different += !same;
    }
  std::printf(
      "[ figures  ] %s: %d of %d pixels differ below the links' row, away from the pointer; "
      "%d of 307200 in the whole screen\n",
      e.archive.c_str(), different, compared, allDifferent);
  EXPECT_EQ(different, 0);
  EXPECT_EQ(hintLeft, 0);
}

// JavaScript only adds the keys, the music button's toggle and the switch of looks in the link
// bar: without it the page looks the same below the bar's row.
TEST_P(WebEdition, ArticleScreenIsTheSameWithoutJavaScript) {
  Edition& e = edition();
  const RawImage with = readRgb(e.place.file("browser.png"));
  const RawImage without = readRgb(e.place.file("browser-nojs.png"));
  ASSERT_TRUE(with.ok && without.ok);
  const size_t barRow = 3 * PageWidth * 16;
  EXPECT_TRUE(std::equal(with.rgb.begin() + barRow, with.rgb.end(), without.rgb.begin() + barRow));
}

// At 200% every pixel of the text band, text included, is a 2x2 block of the 1x pixel.
TEST_P(WebEdition, ArticleScreenIsCrispAtTwiceTheSize) {
  Edition& e = edition();
  const RawImage single = readRgb(e.place.file("browser.png"));
  const RawImage twice = readRgb(e.place.file("browser-2x.png"), 1280, 960);
  ASSERT_TRUE(single.ok && twice.ok);
  int different = 0;
  for (int y = 81; y < 462; ++y)
    for (int x = 0; x < PageWidth; ++x)
      for (int d = 0; d < 4; ++d) {
        const uint8_t* big = &twice.rgb[3 * (size_t(2 * y + d / 2) * 1280 + 2 * x + d % 2)];
        different += !std::equal(big, big + 3, &single.rgb[3 * (size_t(y) * PageWidth + x)]);
      }
  EXPECT_EQ(different, 0);
}

// With JavaScript the pages take the viewer's keys: Up and Down choose, Enter opens, Esc goes
// back, the page keys move by 23 lines and the arrows by one.
TEST_P(WebEdition, PagesTakeTheViewersKeys) {
  Edition& e = edition();
  const std::map<std::string, std::string> expected = {
      {"index.html ArrowDown Enter", "section-2.html 0"},
      {"section-1.html ArrowDown ArrowDown Enter", articlePage(MenuState.SectionTable[0].first + 2) + " 0"},
      {"article-00.html Escape", "section-1.html 0"},
  };
  for (const auto& [keys, place] : expected) EXPECT_EQ(e.browser.keys[keys], place) << keys;
  // A page down and a line down, as far as the article reaches.
  const std::string scrolled = e.browser.keys["article-00.html PageDown ArrowDown"];
  const int most = std::max(0, 76 + 16 * ContentState.Articles[0].lineCount + 18 - 480);
  EXPECT_EQ(scrolled, "article-00.html " + std::to_string(std::min(24 * 16, most))) << most;
}

using Records = std::vector<std::vector<std::string>>;

double luminance(int r, int g, int b) {
  auto linear = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
double cssLuminance(const std::string& colour) {
  int r = 0, g = 0, b = 0;
  std::sscanf(colour.c_str(), "rgb(%d, %d, %d)", &r, &g, &b);
  return luminance(r, g, b);
}

// The largest whole scale at which the 640x480 frame fits the window.
int frameScale(int width, int height) { return std::max(1, std::min(width / 640, height / 480)); }

// At 640x480, 1280x800 and 1920x1080 the frame is drawn at the largest whole scale, in the middle
// of the window (the long pages from the top); on a phone, upright or on its side, the pages are in
// the reading look. No page is wider than its window, down to 320 pixels.
TEST_P(WebEdition, EveryWindowGetsTheFrameAtAWholeScaleOrTheReadingLook) {
  Edition& e = edition();
  const Records& fits = e.browser.records["fit"];
  ASSERT_EQ(fits.size(), 30u);
  for (const std::vector<std::string>& f : fits) {
    ASSERT_EQ(f.size(), 9u);
    int width = 0, height = 0;
    std::sscanf(f[0].c_str(), "%dx%d", &width, &height);
    const std::string& page = f[1];
    EXPECT_LE(std::stoi(f[3]), std::stoi(f[2])) << f[0] << " " << page << ": wider than the window";
    if (width < 640 || height < 480) {
      EXPECT_EQ(f[8], "reading") << f[0] << " " << page;
      continue;
    }
    EXPECT_EQ(f[8], "screen") << f[0] << " " << page;
    const int s = frameScale(width, height);
    const bool frame = page == "index.html" || page.rfind("section-", 0) == 0;
    EXPECT_EQ(std::stod(f[4]), (width - 640 * s) / 2) << f[0] << " " << page;
    EXPECT_EQ(std::stod(f[5]), frame ? (height - 480 * s) / 2 : 0) << f[0] << " " << page;
    EXPECT_EQ(std::stod(f[6]), 640 * s) << f[0] << " " << page;
    if (frame) { EXPECT_EQ(std::stod(f[7]), 480 * s) << f[0] << " " << page; }
  }
  const Records& wide = e.browser.records["wide"];
  EXPECT_EQ(wide.size(), 30u);
  for (const std::vector<std::string>& w : wide) EXPECT_LE(std::stoi(w[2]), std::stoi(w[0])) << w[0] << " " << w[1];
}

// At 1920x1080 the article is the 1x screen with every pixel doubled, the band's rows included;
// at 1280x800 the background goes on below row 480 where the 1x window ends.
TEST_P(WebEdition, LargerWindowsShowTheScreenDoubledAndTheBackgroundGoingOn) {
  Edition& e = edition();
  const RawImage single = readRgb(e.place.file("browser.png"));
  const RawImage twice = readRgb(e.place.file("size-1920x1080-" + e.shotPage + ".png"), 1920, 1080);
  const RawImage tall = readRgb(e.place.file("size-1280x800-" + e.shotPage + ".png"), 1280, 800);
  ASSERT_TRUE(single.ok && twice.ok && tall.ok);
  int different = 0;
  for (int y = 16; y < 462; ++y)
    for (int x = 0; x < PageWidth; ++x)
      for (int d = 0; d < 4; ++d) {
        const uint8_t* big = &twice.rgb[3 * (size_t(2 * y + d / 2) * 1920 + 320 + 2 * x + d % 2)];
        different += !std::equal(big, big + 3, &single.rgb[3 * (size_t(y) * PageWidth + x)]);
      }
  EXPECT_EQ(different, 0);
  // Below row 480 (and above the footer) the column shows the background, as lit as the frame's.
  auto lit = [](const RawImage& image, int width, int left, int top, int bottom) {
    long sum = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < left + 640; ++x) sum += image.rgb[3 * (size_t(y) * width + x) + 2];
    return double(sum) / (640.0 * (bottom - top));
  };
  const double below = lit(tall, 1280, 320, 480, 780), frame = lit(single, 640, 0, 380, 460);
  EXPECT_GT(below, frame / 3) << "below 480: " << below << ", the frame's floor: " << frame;
}

// On a 390-pixel phone: the text at 16 pixels or more in the colours of the screen, the pictures
// within the window, every link at least 44 pixels each way; the switch of looks holds from page
// to page.
TEST_P(WebEdition, PhonesGetTheReadingLook) {
  Edition& e = edition();
  const Records& phone = e.browser.records["phone"];
  ASSERT_EQ(phone.size(), 3u);
  for (const std::vector<std::string>& p : phone) {
    if (p[0] == e.shotPage) { EXPECT_GE(std::stod(p[1]), 16) << p[0]; }
    EXPECT_GE(std::stod(p[2]), 44) << p[0];
    EXPECT_GE(std::stod(p[3]), 44) << p[0];
    EXPECT_LE(std::stod(p[4]), std::stod(p[5])) << p[0];
    EXPECT_LE(std::stoi(p[6]), std::stoi(p[5])) << p[0];
  }
  for (const std::vector<std::string>& span : e.browser.records["phonespan"])
    EXPECT_EQ(span[1], cssColour(ReaderState.ColourTable[std::stoi(span[0].substr(1))])) << span[0];
  const Records& look = e.browser.records["look"];
  ASSERT_EQ(look.size(), 3u);
  EXPECT_EQ(look[0].back(), "screen");
  EXPECT_EQ(look[1].back(), "screen");  // kept on the next page
  EXPECT_EQ(look[2].back(), "reading");
  EXPECT_LE(std::stoi(look[0][2]), std::stoi(look[0][1]));  // the screen look shrunk to the phone
}

std::vector<int> everyArticle(int textCount) {
  int count = textCount;
  for (const Section& s : MenuState.SectionTable) count = std::max(count, int(s.first + s.count));
  std::vector<int> numbers;
  for (int n = 0; n < std::min(count, ArticleCapacity); ++n) numbers.push_back(n);
  return numbers;
}

std::string sectionOf(int number) {
  for (int s = 0; s < SectionCount; ++s)
    if (number >= MenuState.SectionTable[s].first && number < MenuState.SectionTable[s].first + MenuState.SectionTable[s].count)
      return SectionNames[s];
  return "NO SECTION";
}

// One page lists every article in order with its section, those of no section too, and each has
// its page.
TEST_P(WebEdition, ContentsListEveryArticleWithItsSection) {
  Edition& e = edition();
  int textCount = 0;
  std::string error;
  ASSERT_TRUE(loadIssue(e.archive, "tkmtool html", textCount, error));
  const PageFacts& contents = e.browser.pages["contents.html"];
  const std::vector<int> numbers = everyArticle(textCount);
  ASSERT_EQ(contents.entries.size(), numbers.size());
  for (size_t k = 0; k < numbers.size(); ++k) {
    EXPECT_EQ(contents.entries[k].first, articlePage(numbers[k]));
    EXPECT_EQ(contents.entries[k].second, sectionOf(numbers[k])) << numbers[k];
    EXPECT_EQ(e.browser.pages.count(articlePage(numbers[k])), 1u) << numbers[k];
  }
}

// search.html?q=WORD lists, in order, the articles whose title or a line holds the word (letter
// case aside) with the first line that does; the form leads to the same page; without JavaScript
// the page leads to the contents.
TEST_P(WebEdition, SearchFindsWordsAcrossTheIssue) {
  Edition& e = edition();
  int textCount = 0;
  std::string error;
  ASSERT_TRUE(loadIssue(e.archive, "tkmtool html", textCount, error));
  std::map<std::string, size_t> counts;
  std::stringstream words(SearchWords);
  for (std::string word; words >> word;) {
    std::vector<std::pair<std::string, std::string>> expected;
    for (int number : everyArticle(textCount)) {
      const Article& article = ContentState.Articles[number];
      std::string match;
      uint8_t colour = 0;
      for (int line = 0; line < article.lineCount && match.empty(); ++line) {
        const std::string text = plainReading(article.lines + size_t(line) * TextLineBytes, colour).text;
        if (lower(text).find(word) != std::string::npos) match = "line " + std::to_string(line + 1) + ": " + text;
      }
      if (!match.empty() || lower(listTitle(article)).find(word) != std::string::npos)
        expected.push_back({articlePage(number), match});
    }
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::vector<std::string>& f : e.browser.records["found"])
      if (f[0] == word) found.push_back({f[1], f.size() > 2 ? f[2] : ""});
    EXPECT_EQ(found, expected) << word;
    counts[word] = expected.size();
  }
  EXPECT_GT(counts["the"], 0u);
  EXPECT_EQ(counts["zzzzq"], 0u);
  const Records& form = e.browser.records["form"];
  ASSERT_EQ(form.size(), 1u);
  EXPECT_EQ(form[0][0], "?q=the");
  EXPECT_EQ(std::stoul(form[0][1]), counts["the"]);
  const Records& plain = e.browser.records["nojs"];
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NE(std::find(plain[0].begin(), plain[0].end(), "contents.html"), plain[0].end());
}

std::string sha256sum(const std::string& path) {
  const ToolResult run = runCommand("sha256sum '" + path + "'");
  return run.output.substr(0, 64);
}

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(readFileBytes(path, bytes, error)) << error;
  return bytes;
}

// The colophon links a byte-identical copy of the archive, the module where there is music and the
// text edition, each with the digest sha256sum gives.
TEST_P(WebEdition, ColophonHoldsTheOriginalsWithTheirDigests) {
  Edition& e = edition();
  const PageFacts& colophon = e.browser.pages["colophon.html"];
  std::map<std::string, std::string> digests(colophon.digests.begin(), colophon.digests.end());
  ASSERT_TRUE(digests.count("original/tkm02.dat"));
  ASSERT_TRUE(digests.count("text/index.txt"));
  EXPECT_EQ(digests.count("original/tk_theme.xm"), e.music ? 1u : 0u);
  EXPECT_EQ(bytesOf(e.folder + "/original/tkm02.dat"), bytesOf(e.archive));
  if (e.music) { EXPECT_EQ(bytesOf(e.folder + "/original/tk_theme.xm"), bytesOf(DEMO_DIR "/tk_theme.xm")); }
  for (const auto& [file, digest] : digests) EXPECT_EQ(digest, sha256sum(e.folder + "/" + file)) << file;
  const ToolResult check = runCommand("cd '" + e.folder + "' && sha256sum --quiet -c SHA256SUMS 2>&1");
  EXPECT_EQ(check.status, 0) << check.output;
}

// An archive with a tail its header names nothing in (a gigabyte, sparse): the copy ends at the
// archive's last block, so it is the demo's file byte for byte, and neither memory nor the edition
// grows with the tail; one line says what was left out.
TEST(WebEditionOriginal, EndsAtTheArchivesLastBlock) {
  TestFolder folder;
  const std::string archive = folder.file("tailed.dat");
  std::filesystem::copy_file(DEMO_DIR "/tkm02.dat", archive);
  const uintmax_t size = std::filesystem::file_size(archive);
  std::filesystem::resize_file(archive, size + (1u << 30));
  const ToolResult html = runCommand("cd '" + folder.path +
                                     "' && TARNWICK_BROWSER_VIEWER=/nowhere " TKMTOOL_BIN
                                     " html tailed.dat web 2>&1 | grep -v 'no browser build'");
  EXPECT_EQ(html.output,
            "tkmtool html: " + archive +
                ": the 1073741824 bytes after the archive's last block are left out of original/tkm02.dat\n");
  EXPECT_EQ(bytesOf(folder.file("web/original/tkm02.dat")), bytesOf(DEMO_DIR "/tkm02.dat"));
  const ToolResult check = runCommand("cd '" + folder.file("web") + "' && sha256sum --quiet -c SHA256SUMS 2>&1");
  EXPECT_EQ(check.status, 0) << check.output;
}

// Every page: its title with the magazine's name, a description and a link preview with picture 9,
// one <main>, one <h1> shown or hidden the accessible way; links named as the screen reads.
TEST_P(WebEdition, PagesHaveTheirStructureAndNames) {
  Edition& e = edition();
  for (const auto& [name, page] : e.browser.pages) {
    ASSERT_EQ(page.head.size(), 9u) << name;
    EXPECT_NE(page.head[0].find(MagazineName), std::string::npos) << name;
    for (size_t k = 1; k < 4; ++k) EXPECT_FALSE(page.head[k].empty()) << name << " " << k;
    // Without a base URL the addresses for the world are left out, not given relative; from the
    // folder the app manifest is not asked for.
    for (size_t k = 4; k < 8; ++k) EXPECT_EQ(page.head[k], "") << name << " " << k;
    EXPECT_EQ(page.head[8], "no-manifest") << name;
    EXPECT_EQ(page.structure, (std::vector<std::string>{"1", "1", "ok"})) << name;
  }
  for (const std::vector<std::string>& thrown : e.browser.records["exception"])
    ADD_FAILURE() << thrown[0] << ": " << (thrown.size() > 1 ? thrown[1] : "");
  const PageFacts& menu = e.browser.pages["index.html"];
  for (int s = 0; s < SectionCount; ++s) {
    auto at = std::find(menu.links.begin(), menu.links.end(), "section-" + std::to_string(s + 1) + ".html");
    ASSERT_NE(at, menu.links.end());
    EXPECT_EQ(menu.linkTexts[at - menu.links.begin()], SectionNames[s]);
  }
  // Previous and next name the article they lead to.
  for (const auto& [name, page] : e.browser.pages)
    for (size_t k = 0; k < page.links.size(); ++k) {
      const std::string& text = page.linkTexts[k];
      if (text.find("Previous") == std::string::npos && text.find("Next") == std::string::npos) continue;
      const PageFacts& target = e.browser.pages[page.links[k]];
      ASSERT_FALSE(target.titles.empty()) << name << " -> " << page.links[k];
      EXPECT_NE(text.find(": " + target.titles[0]), std::string::npos) << name << ": " << text;
    }
}

// A list row focused by the keyboard is ringed at 3:1 or more against the same pixels unfocused;
// the pointer on a row lights that row alone, and Enter opens it.
TEST_P(WebEdition, ListFocusIsVisibleAndHoverLightsOneRow) {
  Edition& e = edition();
  const Records& focus = e.browser.records["focus"];
  ASSERT_EQ(focus.size(), 1u);
  ASSERT_EQ(focus[0][0], articlePage(MenuState.SectionTable[0].first));
  const RawImage focused = readRgb(e.place.file("focus.png"));
  const RawImage plain = readRgb(e.place.file("size-640x480-section-1.html.png"));
  ASSERT_TRUE(focused.ok && plain.ok);
  // The ring: the pixels that focus changed in the four rows above the row's box.
  const int left = int(std::stod(focus[0][1])), top = int(std::stod(focus[0][2]));
  const int width = int(std::stod(focus[0][3]));
  double weakest = 1e9;
  int ring = 0;
  for (int y = top - 4; y < top; ++y)
    for (int x = std::max(0, left); x < std::min(640, left + width); ++x) {
      const uint8_t* a = &focused.rgb[3 * (size_t(y) * PageWidth + x)];
      const uint8_t* b = &plain.rgb[3 * (size_t(y) * PageWidth + x)];
      if (std::equal(a, a + 3, b)) continue;
      ++ring;
      weakest = std::min(weakest, contrast(luminance(a[0], a[1], a[2]), luminance(b[0], b[1], b[2])));
    }
  EXPECT_GE(ring, std::min(640 - left, width)) << "no ring above the focused row";
  std::printf("[ figures  ] the focus ring's weakest contrast: %.2f:1\n", weakest);
  EXPECT_GE(weakest, 3.0);
  ASSERT_EQ(e.browser.records["hover"].size(), 1u);
  EXPECT_EQ(e.browser.records["hover"][0][0], "1 band-off");
  EXPECT_EQ(e.browser.keys["section-1.html hover Enter"], articlePage(MenuState.SectionTable[0].first + 2) + " 0");
}

// Without the issue's font the fallback still fits every line in the 640 pixels.
TEST_P(WebEdition, EveryLineFitsInTheFallbackFont) {
  Edition& e = edition();
  const Records& fallback = e.browser.records["fallback"];
  EXPECT_EQ(fallback.size(), everyArticle(0).size());
  for (const std::vector<std::string>& f : fallback) {
    EXPECT_EQ(f[3], "no-issue-font") << f[0];
    EXPECT_LE(std::stoi(f[1]), std::stoi(f[2])) << f[0];
  }
}

// Printed: no link bar or footer, the pictures kept, nothing clipped, white paper and ink of at
// least 4.5:1 on it.
TEST_P(WebEdition, PrintsDarkOnWhiteWithoutTheBars) {
  Edition& e = edition();
  const Records& print = e.browser.records["print"];
  ASSERT_EQ(print.size(), 3u);
  for (const std::vector<std::string>& p : print) {
    EXPECT_EQ(p[1], "0") << p[0];
    EXPECT_EQ(p[2], "0") << p[0];
    EXPECT_EQ(p[3], p[4]) << p[0];
    if (p[0] == e.shotPage) { EXPECT_EQ(p[5], "visible true"); }
    EXPECT_EQ(p[6], "rgb(255, 255, 255)") << p[0];
  }
  const Records& ink = e.browser.records["ink"];
  EXPECT_FALSE(ink.empty());
  for (const std::vector<std::string>& i : ink)
    EXPECT_GE(contrast(cssLuminance(i[1]), 1.0), 4.5) << i[0] << " " << i[1];
}

// F2 saves what the viewer's F2 writes, byte for byte, under the article's save name; the text
// edition's file is a link of its own with a name of its own. S, with no live viewer in the
// edition, has nothing to open and its hint is not shown (see the capture above).
TEST_P(WebEdition, FooterHintsDoWhatTheySay) {
  Edition& e = edition();
  const PageFacts& page = e.browser.pages[e.shotPage];
  const std::string name(exportName(ContentState.Articles[MenuState.SectionTable[0].first]));
  const Records& download = e.browser.records["download"];
  ASSERT_EQ(download.size(), 1u);
  EXPECT_EQ(download[0][0], "completed");
  EXPECT_EQ(download[0][1], name);
  ASSERT_TRUE(fs::exists(e.place.file("exported.txt")));
  EXPECT_EQ(bytesOf(e.place.file("download.txt")), bytesOf(e.place.file("exported.txt")));
  auto text = std::find_if(page.links.begin(), page.links.end(), [](auto& l) { return l.rfind("text/", 0) == 0; });
  ASSERT_NE(text, page.links.end());
  const Records& saves = e.browser.records["saves"];
  auto textSave = std::find_if(saves.begin(), saves.end(), [&](auto& r) { return r[0] == *text; });
  ASSERT_NE(textSave, saves.end());
  EXPECT_NE(lower((*textSave)[1]), lower(name)) << "two files under one name";
  if (!hasLiveViewer(page)) { EXPECT_EQ(e.browser.keys[e.shotPage + " s"], e.shotPage + " 0"); }
}

// A click on Play or the switch of looks leaves the keys with the magazine: Enter then opens the
// menu's section or the list's article. Reached with Tab, Play takes Space as a button does.
TEST_P(WebEdition, AClickOnTheBarLeavesTheKeysToTheMagazine) {
  Edition& e = edition();
  std::map<std::string, std::string> clicked;
  for (const std::vector<std::string>& c : e.browser.records["clicked"]) clicked[c[0] + " " + c[1] + " " + c[2]] = c[3];
  EXPECT_EQ(clicked["index.html a.look Enter"], "section-1.html 0");
  if (!e.music) return;
  EXPECT_EQ(clicked["index.html #play Enter"], "section-1.html 0");
  EXPECT_EQ(clicked["section-1.html #play Enter"], articlePage(MenuState.SectionTable[0].first) + " 0");
  EXPECT_EQ(clicked["index.html play Space"], "playing index.html 0");
}

// The doc pages' rows start below the title art in the background's first 96 rows and never lie
// on each other, at 1x and in a larger window.
TEST_P(WebEdition, RowsKeepOffTheLogoAndEachOther) {
  Edition& e = edition();
  const Records& rows = e.browser.records["rows"];
  ASSERT_EQ(rows.size(), 6u);
  for (const std::vector<std::string>& r : rows) {
    EXPECT_GE(std::stod(r[2]), 96) << r[0] << " " << r[1];
    EXPECT_EQ(r[3], "0") << r[0] << " " << r[1] << ": rows overlap";
  }
}

// At 200% and 400% of a 1280x800 window no page scrolls sideways and every control lies within
// the page's width.
TEST_P(WebEdition, ZoomedPagesNeverScrollSideways) {
  Edition& e = edition();
  const Records& zoom = e.browser.records["zoom"];
  ASSERT_EQ(zoom.size(), 12u);
  for (const std::vector<std::string>& z : zoom) {
    EXPECT_LE(std::stoi(z[3]), std::stoi(z[2])) << z[0] << "x " << z[1];
    EXPECT_EQ(z[4], "0") << z[0] << "x " << z[1] << ": controls out of reach";
  }
}

bool overlaps(const std::vector<std::string>& r) {
  const double bl = std::stod(r[2]), bt = std::stod(r[3]), br = std::stod(r[4]), bb = std::stod(r[5]);
  const double fl = std::stod(r[6]), ft = std::stod(r[7]), fr = std::stod(r[8]), fb = std::stod(r[9]);
  return bl < fr && fl < br && bt < fb && ft < bb;
}

// Where the window has room the bar stands outside the frame (above a screen, beside a long
// page); at 1x on an article it stands on the header strip's rows that hold none of its art.
TEST_P(WebEdition, TheBarKeepsOffTheFramesArt) {
  Edition& e = edition();
  std::map<std::string, std::vector<std::string>> bars;
  for (const std::vector<std::string>& b : e.browser.records["bar"]) bars[b[0] + " " + b[1]] = b;
  ASSERT_EQ(bars.size(), 6u);
  for (const char* outside :
       {"1280x800 index.html", "1280x800 section-1.html", "2200x800 article-00.html", "2200x800 contents.html"})
    EXPECT_FALSE(overlaps(bars[outside])) << outside;
  const Picture& strip = GraphicsState.PictureTable[HeaderStripPicture];
  if (!strip.pixels || strip.width != PageWidth) return;
  const std::vector<std::string>& article = bars["640x480 article-00.html"];
  for (int y = int(std::stod(article[3])); y < int(std::stod(article[5])); ++y) {
    int art = 0;
    const Rgb565 first = strip.pixels[size_t(y) * strip.width];
    for (int x = int(std::stod(article[2])); x < std::min(639, int(std::stod(article[4]))); ++x)
      art += strip.pixels[size_t(y) * strip.width + x] != first;
    EXPECT_EQ(art, 0) << "the bar covers the header strip's art on row " << y;
  }
}

// On a phone the lines that keep their layout (tables, indented lines) stay whole: each on one
// line of the screen, scrolled within their block, the page itself never sideways.
TEST_P(WebEdition, PhoneTablesKeepTheirColumns) {
  Edition& e = edition();
  const Records& tables = e.browser.records["phonetable"];
  ASSERT_EQ(tables.size(), everyArticle(0).size());
  int kept = 0;
  for (const std::vector<std::string>& t : tables) {
    kept += std::stoi(t[1]);
    EXPECT_EQ(t[2], "0") << t[0] << ": kept lines wrapped";
    EXPECT_EQ(t[3], "fits") << t[0];
  }
  std::printf("[ figures  ] %d kept lines on the phone\n", kept);
}

INSTANTIATE_TEST_SUITE_P(Archives, WebEdition, testing::Values(&demoEdition, &smallEdition),
                         [](const testing::TestParamInfo<Edition& (*)()>& info) {
                           return info.index == 0 ? std::string("DemoIssue") : std::string("TestIssue");
                         });

// The lines of the test issue at the layout's edges: a markup straight after another is shown as
// its characters, in the first one's colour; a line keeps its first 80 columns.
TEST(WebEditionLayout, LinesAtTheLayoutsEdges) {
  Edition& e = smallEdition();
  const PageFacts& page = e.browser.pages["article-00.html"];
  ASSERT_EQ(page.lines.size(), 6u);
  EXPECT_EQ(page.lines[4], decoded(8) + decoded(2) + "Gdoubled");
  const auto colours = spanColours(page);
  for (int c = 0; c < 10; ++c) EXPECT_EQ(colours.at({4, c}), cssColour(ReaderState.ColourTable['R'])) << c;
  EXPECT_EQ(page.lines[5], std::string(80, 'x'));
}

}  // namespace
