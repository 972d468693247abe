// The web edition in a real browser: headless Chromium opens every page of the edition of the
// demo issue and of a small archive built by the tests, and what it shows is held against the
// archive as the viewer loads it. One browser run per archive; the run's records are shared by the
// tests of that archive.
#include <gtest/gtest.h>
#include <png.h>
#include <xmp.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "archive/code_page_437.h"
#include "archive/content.h"
#include "issue_loading.h"
#include "reader/colour_markup.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

// What the browser reported about one page.
struct PageFacts {
  std::vector<std::string> titles, lines, links, fonts;
  struct Span {
    int line, column;
    std::string colour, text;
  };
  std::vector<Span> spans;
  struct Image {
    std::string source;
    int naturalWidth, naturalHeight;
    double left, top, width, height;
  };
  std::vector<Image> images;
};

struct BrowserRun {
  int status = -1;
  std::map<std::string, PageFacts> pages;
  std::vector<std::string> requests;
  std::map<std::string, std::string> keys;  // "PAGE KEYS" -> "PAGE SCROLLY"
  std::string music;                        // its length in seconds, or "none"
};

BrowserRun inspectEdition(const std::string& folder, const std::string& shotPage, const std::string& shotFile) {
  const ToolResult run = runCommand("node " SOURCE_DIR "/tests/browser/inspect_edition.js chromium '" + folder + "' " +
                                    shotPage + " '" + shotFile + "'");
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
    if (!page) continue;
    if (f[0] == "title") page->titles.push_back(f.size() > 1 ? f[1] : "");
    if (f[0] == "link" && f.size() > 1) page->links.push_back(f[1]);
    if (f[0] == "font" && f.size() > 1) page->fonts.push_back(f[1]);
    if (f[0] == "line" && f.size() > 1) page->lines.push_back(f.size() > 2 ? f[2] : "");
    if (f[0] == "span" && f.size() > 4) page->spans.push_back({std::stoi(f[1]), std::stoi(f[2]), f[3], f[4]});
    if (f[0] == "image" && f.size() > 7)
      page->images.push_back(
          {f[1], std::stoi(f[2]), std::stoi(f[3]), std::stod(f[4]), std::stod(f[5]), std::stod(f[6]), std::stod(f[7])});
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
  for (const Section& s : SectionTable)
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
  RawImage raw;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return raw;
  image.format = PNG_FORMAT_RGB;
  raw.rgb.resize(PNG_IMAGE_SIZE(image));
  raw.ok = int(image.width) == width && int(image.height) == height &&
           png_image_finish_read(&image, nullptr, raw.rgb.data(), 0, nullptr);
  if (!raw.ok) png_image_free(&image);
  return raw;
}

// The viewer shows the first article of the first section at its start, the pointer moved off to
// the lower right where it scrolls nothing.
void captureViewerAtArticleStart(const std::string& archive, const std::string& folder, const std::string& shot) {
  TestFolder run;
  fs::copy_file(archive, run.file("tkm02.dat"));
  ViewerResult result = runViewer({.folder = run.path,
                                   .script = "at 10 key down Enter\nat 12 key up Enter\nat 80 key down Enter\n"
                                             "at 82 key up Enter\nat 90 mouse 630 440\nat 100 capture shot.png\n"
                                             "at 101 quit\n",
                                   .card = {},
                                   .args = {"/ns"},
                                   .environment = {}});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  fs::copy_file(run.file("shot.png"), fs::path(folder) / shot);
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
    captureViewerAtArticleStart(archive, place.path, "viewer.png");
    int textCount = 0;
    std::string error;
    ASSERT_TRUE(loadIssue(archive, textCount, error)) << error;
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
    EXPECT_TRUE(loadIssue(e.archive, textCount, error)) << error;  // the viewer's globals for this archive
    return e;
  }
};

TEST_P(WebEdition, ListsAndPagesHoldEveryTitle) {
  Edition& e = edition();
  for (int s = 0; s < SectionCount; ++s) {
    const PageFacts& list = e.browser.pages["section-" + std::to_string(s + 1) + ".html"];
    ASSERT_EQ(list.titles.size(), SectionTable[s].count + 1u) << "section " << s;  // the heading, then the titles
    for (int k = 0; k < SectionTable[s].count; ++k) {
      const int number = SectionTable[s].first + k;
      EXPECT_EQ(list.titles[k + 1], listTitle(Articles[number])) << "article " << number;
      const PageFacts& page = e.browser.pages[articlePage(number)];
      ASSERT_FALSE(page.titles.empty()) << articlePage(number);
      EXPECT_EQ(page.titles[0], listTitle(Articles[number]));
    }
  }
}

TEST_P(WebEdition, ArticleTextAndColoursAreTheReaders) {
  Edition& e = edition();
  uint8_t colour = 0;
  for (int number : readingOrder()) {
    const Article& article = Articles[number];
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
        EXPECT_EQ(found->second, cssColour(ColourTable[expected.colours[c]]))
            << articlePage(number) << " line " << line << " column " << c;
      }
    }
  }
}

TEST_P(WebEdition, PicturesStandWhereTheReaderPlacesThemAgainstTheText) {
  Edition& e = edition();
  for (int number : readingOrder()) {
    const Article& article = Articles[number];
    const PageFacts& page = e.browser.pages[articlePage(number)];
    size_t shown = 0;
    for (int k = 0; k < article.placementCount; ++k) {
      const Placement& p = article.placements[k];
      const Picture& picture = PictureTable[p.picture];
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
    EXPECT_EQ(page.fonts, std::vector<std::string>{"loaded"}) << name;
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
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  ASSERT_FALSE(e.browser.music.empty());
  EXPECT_NEAR(std::stod(e.browser.music), length, 1.0) << "libxmp's length " << length;
}

// The browser at 1x against the viewer's own capture: every pixel must be the viewer's (the text,
// the pictures, the darkened background, the keyed strips) but for the pointer and the top 16
// rows, where the page's links stand over the header strip.
TEST_P(WebEdition, ArticleScreenMatchesTheViewersCapture) {
  Edition& e = edition();
  const RawImage browser = readRgb(e.place.file("browser.png"));
  const RawImage viewer = readRgb(e.place.file("viewer.png"));
  ASSERT_TRUE(browser.ok && viewer.ok);
  const Picture& pointer = PictureTable[PointerPicture];
  int different = 0, compared = 0, allDifferent = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool underPointer = x >= 630 && y >= 440 && x < 630 + pointer.width && y < 440 + pointer.height;
      const size_t i = 3 * (size_t(y) * 640 + x);
      const bool same = std::equal(&browser.rgb[i], &browser.rgb[i] + 3, &viewer.rgb[i]);
      allDifferent += !same;
      if (y < 16 || underPointer) continue;
      ++compared;
      different += !same;
    }
  std::printf(
      "[ figures  ] %s: %d of %d pixels differ below the links' row, away from the pointer; "
      "%d of 307200 in the whole screen\n",
      e.archive.c_str(), different, compared, allDifferent);
  EXPECT_EQ(different, 0);
}

// JavaScript only adds the keys and the music button's toggle: without it the page looks the same.
TEST_P(WebEdition, ArticleScreenIsTheSameWithoutJavaScript) {
  Edition& e = edition();
  const RawImage with = readRgb(e.place.file("browser.png"));
  const RawImage without = readRgb(e.place.file("browser-nojs.png"));
  ASSERT_TRUE(with.ok && without.ok);
  EXPECT_TRUE(with.rgb == without.rgb);
}

// At 200% every pixel of the text band, text included, is a 2x2 block of the 1x pixel.
TEST_P(WebEdition, ArticleScreenIsCrispAtTwiceTheSize) {
  Edition& e = edition();
  const RawImage single = readRgb(e.place.file("browser.png"));
  const RawImage twice = readRgb(e.place.file("browser-2x.png"), 1280, 960);
  ASSERT_TRUE(single.ok && twice.ok);
  int different = 0;
  for (int y = 81; y < 462; ++y)
    for (int x = 0; x < 640; ++x)
      for (int d = 0; d < 4; ++d) {
        const uint8_t* big = &twice.rgb[3 * (size_t(2 * y + d / 2) * 1280 + 2 * x + d % 2)];
        different += !std::equal(big, big + 3, &single.rgb[3 * (size_t(y) * 640 + x)]);
      }
  EXPECT_EQ(different, 0);
}

// With JavaScript the pages take the viewer's keys: Up and Down choose, Enter opens, Esc goes
// back, the page keys move by 23 lines and the arrows by one.
TEST_P(WebEdition, PagesTakeTheViewersKeys) {
  Edition& e = edition();
  const std::map<std::string, std::string> expected = {
      {"index.html ArrowDown Enter", "section-2.html 0"},
      {"section-1.html ArrowDown ArrowDown Enter", articlePage(SectionTable[0].first + 2) + " 0"},
      {"article-00.html Escape", "section-1.html 0"},
  };
  for (const auto& [keys, place] : expected) EXPECT_EQ(e.browser.keys[keys], place) << keys;
  // A page down and a line down, as far as the article reaches.
  const std::string scrolled = e.browser.keys["article-00.html PageDown ArrowDown"];
  const int most = std::max(0, 76 + 16 * Articles[0].lineCount + 18 - 480);
  EXPECT_EQ(scrolled, "article-00.html " + std::to_string(std::min(24 * 16, most))) << most;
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
  for (int c = 0; c < 10; ++c) EXPECT_EQ(colours.at({4, c}), cssColour(ColourTable['R'])) << c;
  EXPECT_EQ(page.lines[5], std::string(80, 'x'));
}

}  // namespace
