// Cutting article texts into 130-byte lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/content.h"

using namespace tarnwick;

namespace {

std::string repeat(char c, size_t n) { return std::string(n, c); }

// Hands back the lines at their full width, blanks included, and the raw count separately, because
// the count can also be TextTooLong, which is no number of lines to read.
std::vector<std::string> reflow(const std::string& text, uint16_t& count) {
  // 0xEE is not a blank, so a byte that reflowText leaves unwritten inside a counted line shows up
  // when the line is compared with its padded text.
  std::vector<uint8_t> area(LineAreaBytes, 0xEE);
  count = reflowText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), area.data());
  std::vector<std::string> lines;
  // The second bound keeps the reads inside the area whatever count comes back.
  for (uint16_t i = 0; i < count && i < LineAreaLines; ++i)
    lines.emplace_back(reinterpret_cast<const char*>(area.data()) + size_t(i) * TextLineBytes, TextLineBytes);
  return lines;
}

// Needs a text of at most TextLineBytes characters; a longer one would wrap the unsigned
// subtraction round to a huge number of blanks.
std::string padded(const std::string& text) { return text + repeat(' ', TextLineBytes - text.size()); }

TEST(ReflowTextTest, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // before the padding with blanks
  };
  const std::string a130 = repeat('a', 130);
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"two lines", "XY\r\nZ\r\n", {"XY", "Z"}},
      {"130 characters", a130 + "\r\n", {a130}},
      // The 131st character and the CR are passed over; the LF starts the next line.
      {"131 characters", a130 + "b\r\nnext\r\n", {a130, "\nnext"}},
      // The two characters after the 130th are lost; the CR then makes a line of blanks.
      {"132 characters", a130 + "bc\r\n", {a130, ""}},
      {"last line without CR LF", "AB\r\nCD", {"AB", "CD"}},
      {"one character, no CR LF", "Q", {"Q"}},
      {"line feed alone is a character", "A\nB\r\n", {"A\nB"}},
      {"markup takes positions", "\x08\x02RX\r\n", {"\x08\x02RX"}},
      {"empty line", "\r\n\r\nZ\r\n", {"", "", "Z"}},
  };
  for (const Case& c : cases) {
    uint16_t count = 0;
    std::vector<std::string> lines = reflow(c.text, count);
    // Stops the test on a wrong count, since the loop below indexes c.lines by the number of lines
    // returned.
    ASSERT_EQ(count, c.lines.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], padded(c.lines[i])) << c.name << " line " << i;
  }
}

TEST(ReflowTextTest, LineAreaBound) {
  struct Case {
    size_t lines;
    uint16_t count;
  };
  for (const Case& c : {Case{LineAreaLines, LineAreaLines}, Case{LineAreaLines + 1u, TextTooLong}}) {
    std::string text;
    for (size_t i = 0; i < c.lines; ++i) text += "L\r\n";
    std::vector<uint8_t> area(LineAreaBytes, 0xEE);
    EXPECT_EQ(reflowText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), area.data()), c.count);
    // This index is the first byte after the last line, so it keeps its 0xEE unless a line beyond
    // LineAreaLines was stored.
    EXPECT_EQ(area[size_t(LineAreaLines) * TextLineBytes], 0xEE) << c.lines << " lines wrote past the last line";
  }
}

}  // namespace
