// The web edition's article text: the screen look's lines stay exactly the reader's, and the marks
// of the reading look join the lines of a paragraph and keep the lines whose spaces carry layout.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "archive/content.h"
#include "web_edition/html_article_text.h"

using namespace tarnwick;

namespace {

struct Lines {
  std::vector<uint8_t> bytes;
  Article article{};
  explicit Lines(const std::vector<std::string>& text) : bytes(text.size() * TextLineBytes, ' ') {
    for (size_t n = 0; n < text.size(); ++n) std::copy(text[n].begin(), text[n].end(), &bytes[n * TextLineBytes]);
    article.lines = bytes.data();
    article.lineCount = uint16_t(text.size());
  }
};

// The markup read plainly: a paragraph's end as '|', a blank line as '_', a kept line opened by '~',
// every other tag dropped.
std::string reading(std::string markup) {
  markup = std::regex_replace(markup, std::regex("<br class=\"r\">"), "|");
  markup = std::regex_replace(markup, std::regex("<span class=\"gap\"></span>"), "_");
  markup = std::regex_replace(markup, std::regex("<span class=\"keep\">"), "~");
  return std::regex_replace(markup, std::regex("<[^>]*>"), "");
}

std::string screen(const std::string& markup) { return std::regex_replace(markup, std::regex("<[^>]*>"), ""); }

const std::string Long1 = "This line of prose runs on for long enough that the writer had to wrap it";
const std::string Long2 = "here, and this one ends the paragraph.";

struct Case {
  const char* what;
  std::vector<std::string> lines;
  std::vector<LineTag> tags;
  std::string expected;
};

TEST(ArticleMarkup, ReadingMarksJoinParagraphsAndKeepLayout) {
  const std::vector<Case> cases = {
      {"long prose lines flow together", {Long1, Long2}, {}, Long1 + "\n" + Long2 + "|"},
      {"a short line ends on purpose", {"Dear reader,", Long1}, {}, "Dear reader,|\n" + Long1 + "|"},
      {"a blank line parts paragraphs", {Long1, "", Long2}, {}, Long1 + "|\n_\n" + Long2 + "|"},
      {"indented lines keep their spaces", {Long1, "  Up, Down    move"}, {}, Long1 + "|\n~  Up, Down    move|"},
      {"a table keeps its columns", {"Enter     open it"}, {}, "~Enter     open it|"},
      {"box drawing keeps its shape", {"\xDA\xC4\xC4\xBF"}, {}, "~\u250C\u2500\u2500\u2510|"},
      {"a picture stands before its paragraph", {Long1, Long2}, {{1, "@"}}, "@" + Long1 + "\n" + Long2 + "|"},
      {"pictures below the text come last", {Long2}, {{5, "@"}, {-1, "#"}}, Long2 + "|@#"},
      {"escaped for HTML", {"a <b> & \"c\""}, {}, "a &lt;b&gt; &amp; &quot;c&quot;|"},
  };
  for (const Case& c : cases) {
    Lines lines(c.lines);
    uint8_t colour = 0;
    const std::string markup = articleMarkup(lines.article, colour, c.tags);
    EXPECT_EQ(reading(markup), c.expected) << c.what;
    // Without the marks the text is the lines themselves, one under the other, as the screen shows.
    const std::regex marks("[|_~@#]");
    EXPECT_EQ(std::regex_replace(screen(markup), marks, ""), std::regex_replace(c.expected, marks, "")) << c.what;
  }
}

}  // namespace
