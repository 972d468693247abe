// The demo issue's menu background (picture 9) as the reader and the list window show it, dimmed
// to a quarter: the scenery alone, without a trace of the menu's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

// A pixel at quarter brightness, from the full one: each channel's top bits, as start-up keeps them.
uint16_t dimmed(uint16_t pixel) {
  return uint16_t((((pixel >> 11) >> 2) << 11) | ((((pixel >> 5) & 63) >> 2) << 5) | ((pixel & 31) >> 2));
}

// The rows of the entries hold sky only (a gradient, one colour a row) and stars (single pixels):
// once dimmed, no two neighbours in a row differ from the row's sky, so no stroke of a letter is left.
TEST(DemoLook, TheMenuEntriesVanishWhenDimmed) {
  Capture menu = readCapture(DEMO_DIR "/issue/pictures/09-menu.png");
  ASSERT_TRUE(menu.ok);
  constexpr int Left = 200, Right = 420, Top = 95, Bottom = 288;  // around the four labels, left of the sun
  int strokes = 0;
  for (int y = Top; y <= Bottom; ++y) {
    std::map<uint16_t, int> counts;
    for (int x = Left; x <= Right; ++x) ++counts[dimmed(menu.at(x, y))];
    uint16_t sky =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    for (int x = Left; x < Right; ++x)
      if (dimmed(menu.at(x, y)) != sky && dimmed(menu.at(x + 1, y)) != sky) ++strokes;
  }
  EXPECT_EQ(strokes, 0);
  // At full brightness the entries are there: the same rows differ from their sky in long runs.
  int lettered = 0;
  for (int y = Top; y <= Bottom; ++y)
    for (int x = Left; x < Right; ++x)
      lettered += menu.at(x, y) != menu.at(Left, y) && menu.at(x + 1, y) != menu.at(Left, y);
  EXPECT_GT(lettered, 2000);
}

}  // namespace
