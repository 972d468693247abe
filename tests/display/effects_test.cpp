// The screen effects on plain buffers: the random source, the particles, the fire and its palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/effects.h"
#include "reader/reader.h"

using namespace tarnwick;

namespace {

// The first values of this generator from state 1 (the classic C library example sequence).
constexpr uint16_t FirstRandoms[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};

TEST(RandomSource, StartsFromStateOneAndFeedsTheJitter) {
  RandomState = 1;
  for (uint16_t expected : FirstRandoms) EXPECT_EQ(nextRandom(), expected);
  RandomState = 1;
  // (r AND 255) / 64 of 16838, 5758, 10113, 17515.
  for (uint8_t expected : {3, 1, 2, 1}) EXPECT_EQ(nextHeadingJitter(), expected);
}

TEST(Particles, FirstParticlesComeFromTheSeed) {
  RandomState = 1;
  initParticles();
  struct Expected {
    int index;
    uint16_t x, y, colour, speed;
  };
  // Particle 0 from 16838, 5758, 10113, 17515: x 198 x 3, speed 126 / 64 + 1, y 129 x 2, grey
  // 107 / 8 + 200 = 213. Particle 1 from the next four: 75 x 3, 251 / 64 + 1, 226 x 2, grey 231.
  const std::vector<Expected> cases = {
      {0, 594, 258, 54970, 2},
      {1, 225, 452, 59196, 4},
  };
  for (const Expected& c : cases) {
    const Particle& p = ParticleState.ParticleField[c.index];
    EXPECT_EQ(p.x, c.x) << c.index;
    EXPECT_EQ(p.y, c.y) << c.index;
    EXPECT_EQ(p.colour, c.colour) << c.index;
    EXPECT_EQ(p.speed, c.speed) << c.index;
  }
  for (const Particle& p : ParticleState.ParticleField) {
    int red = p.colour >> 11, green = (p.colour >> 5) & 63, blue = p.colour & 31;
    EXPECT_TRUE(red == blue && green / 2 == red && red >= 200 / 8 && red <= 231 / 8) << p.colour;
    EXPECT_TRUE(p.speed >= 1 && p.speed <= 4);
    EXPECT_TRUE(p.x <= 765 && p.x % 3 == 0 && p.y <= 510 && p.y % 2 == 0);
  }
}

// One page with a guard area after it, every particle but the first parked in black.
struct ParticlePage {
  static constexpr uint32_t Guard = 4096;
  static constexpr Rgb565 Marker = 0xABCD;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(PageStride + Guard, 0);

  ParticlePage() {
    DisplayState.drawBase = bytes.data();
    for (Particle& p : ParticleState.ParticleField) p = {320, 0, 0, 1};
  }
  // Byte offsets of the marker colour, page and guard area alike.
  std::vector<uint32_t> markerOffsets() const {
    std::vector<uint32_t> found;
    for (uint32_t at = 0; at + 1 < bytes.size(); at += 2) {
      Rgb565 value;
      std::memcpy(&value, &bytes[at], 2);
      if (value == Marker) found.push_back(at);
    }
    return found;
  }
};

TEST(Particles, OneStepDrawsWrapsAndSkips) {
  struct Case {
    const char* what;
    uint16_t x, y, speed;
    int drawnLine, drawnColumn;  // -1: nothing drawn anywhere
    uint16_t xAfter, yAfter;
  };
  // From state 1 the first drift is 1 - 198 / 64 = -2; a new column takes the next value, 5758,
  // giving 126 x 3 = 378.
  const std::vector<Case> cases = {
      {"below the screen, then back to the top", 100, 478, 4, 482, 98, 98, 0},
      {"past the right side: next line, then a new column", 702, 10, 1, 12, 60, 378, 11},
      {"wrapped below column 0 is drawn where the offset falls", 1, 100, 1, 203, 255, 378, 101},
      {"wrapped column with a low line leaves the page: skipped", 1, 500, 4, -1, 0, 378, 0},
      {"line 514 of the first frame leaves the page: skipped", 300, 510, 4, -1, 0, 298, 0},
      {"exactly column 640 shows on the next line and keeps its column", 642, 20, 1, 22, 0, 640, 21},
  };
  for (const Case& c : cases) {
    ParticlePage page;
    ParticleState.ParticleField[0] = {c.x, c.y, ParticlePage::Marker, c.speed};
    RandomState = 1;
    stepParticles(0);
    std::vector<uint32_t> expected;
    if (c.drawnLine >= 0) expected.push_back(uint32_t(c.drawnLine) * BytesPerLine + c.drawnColumn * 2);
    EXPECT_EQ(page.markerOffsets(), expected) << c.what;
    EXPECT_EQ(ParticleState.ParticleField[0].x, c.xAfter) << c.what;
    EXPECT_EQ(ParticleState.ParticleField[0].y, c.yAfter) << c.what;
  }
}

TEST(Particles, FallingOffTheBottomStartsAgainAtTheTop) {
  ParticlePage page;
  ParticleState.ParticleField[0] = {100, 478, ParticlePage::Marker, 4};
  RandomState = 1;
  stepParticles(0);
  std::fill(page.bytes.begin(), page.bytes.end(), 0);
  stepParticles(0);
  std::vector<uint32_t> found = page.markerOffsets();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0] / BytesPerLine, 4u);
  int column = int(found[0] % BytesPerLine) / 2;
  EXPECT_TRUE(column >= 96 && column <= 99) << column;  // 98 with a drift of -2..+1
}

TEST(FirePalette, FourRampsOfThirtyTwo) {
  buildFirePalette();
  // Red 4i - 1 for i = 1..31, then red 128 with green, then both with blue, then grey 128.
  const std::vector<std::pair<int, Rgb565>> entries = {
      {0, 0},  {2, 0},       {3, 0x0800},  {31, 0x7800}, {32, 0},      {33, 0x8000},  {63, 0x83C0},
      {64, 0}, {65, 0x8400}, {95, 0x840F}, {96, 0},      {97, 0x8410}, {127, 0x8410},
  };
  for (auto [index, colour] : entries) EXPECT_EQ(FireState.FirePalette[index], colour) << index;
}

// The two fire fields as start-up leaves them, a page, and a band position that shows every image
// row: with step 8 the offset is 2 x 240 = 480, so image row 1 + k lands on line 200 + k.
struct FireFixture : ::testing::Test {
  std::vector<uint8_t> heat = std::vector<uint8_t>(ScreenBufferBytes, 0);
  std::vector<uint8_t> image = std::vector<uint8_t>(ScreenBufferBytes, 0);
  std::vector<uint8_t> page = std::vector<uint8_t>(PageStride, 0);

  void SetUp() override {
    FireState.FireHeat = reinterpret_cast<uint16_t*>(heat.data());
    FireState.FireImage = reinterpret_cast<Rgb565*>(image.data());
    DisplayState.drawBase = page.data();
    buildFirePalette();
    ReaderBandState = {};
    ReaderState = {};
    ReaderState.ScrollPosition = 240;
    RandomState = 1;
  }
  uint16_t cell(int row, int column) const { return FireState.FireHeat[(row + 1) * FireColumns + column]; }
  Rgb565 shown(int imageRow, int column) const {
    Rgb565 value;
    std::memcpy(&value, &page[size_t(199 + imageRow) * BytesPerLine + (400 + column) * 2], 2);
    return value;
  }
};

TEST_F(FireFixture, FirstFrameIsBlackAndHeatShowsFromTheSecond) {
  std::fill(page.begin(), page.end(), 0xFF);
  stepFire(0, textScrollOffset());
  // Columns 0..158 are all black in the first frame. Column 159 of image rows 97 and 98 reads,
  // in storage order, the seed cell of column 0 that this step has just set.
  for (int row = 1; row <= 99; ++row)
    for (int column = 0; column < FireColumns; ++column)
      if (column < 159 || row < 97) { ASSERT_EQ(shown(row, column), 0) << row << "," << column; }
  EXPECT_NE(cell(100, 0), 0) << "the seed of column 0 from state 1 is hot";
  EXPECT_EQ(cell(98, 159), 40);

  stepFire(0, textScrollOffset());
  int hotInLowestRow = 0;
  for (int column = 0; column < FireColumns; ++column) hotInLowestRow += shown(98, column) != 0;
  EXPECT_GT(hotInLowestRow, 0);
  for (int row = 1; row <= 90; ++row)
    for (int column = 0; column < FireColumns; ++column)
      ASSERT_EQ(shown(row, column), 0) << "heat rises from the bottom: " << row << "," << column;
}

TEST_F(FireFixture, HeatStaysAtMostSixtyAndTheEdgeRowsStayCold) {
  for (int frame = 0; frame < 1500; ++frame) {
    stepFire(0, textScrollOffset());
    uint16_t hottest = 0;  // the seed row itself holds 0 or 160
    for (int row = -1; row <= 99; ++row)
      for (int column = 0; column < FireColumns; ++column) hottest = std::max(hottest, cell(row, column));
    ASSERT_LE(hottest, 60) << "frame " << frame;
    for (int column = 0; column < FireColumns; ++column) {
      ASSERT_EQ(cell(99, column), 0);
      ASSERT_EQ(cell(101, column), 0);
      ASSERT_EQ(shown(99, column), 0) << "the black line under the flames";
    }
  }
  int hot = 0;
  for (int column = 0; column < FireColumns; ++column) hot += cell(98, column) != 0;
  EXPECT_GT(hot, 0);
}

// The step as its rule reads: column by column, each from the top, in place, the seed of a
// column renewed after it. The field starts with heat in every row, the edge rows included, so
// that the neighbours taken past the row ends in storage order all count.
TEST_F(FireFixture, StepsLikeTheInPlaceWalkColumnByColumn) {
  uint32_t state = 99;
  for (int at = 0; at < 103 * FireColumns; ++at)
    FireState.FireHeat[at] = uint16_t((state = state * 69069 + 1) >> 16) % 61;
  std::vector<uint16_t> heat(FireState.FireHeat, FireState.FireHeat + 103 * FireColumns);
  std::vector<Rgb565> image(101 * FireColumns, 0);
  for (int frame = 0; frame < 300; ++frame) {
    const uint32_t before = RandomState;
    for (int column = 0; column < FireColumns; ++column) {
      for (int row = 0; row <= 99; ++row) {
        const int at = (row + 1) * FireColumns + column;
        const uint16_t value = uint16_t((heat[at] + heat[at + 1] + heat[at - 1] + heat[at + FireColumns + 1]) / 4);
        heat[at - FireColumns] = value;
        image[at - FireColumns] = FireState.FirePalette[value];
      }
      heat[101 * FireColumns + column] = (nextRandom() & 128) ? 160 : 0;
    }
    const uint32_t after = RandomState;
    RandomState = before;
    stepFire(0, textScrollOffset());
    ASSERT_EQ(RandomState, after);
    ASSERT_TRUE(std::equal(heat.begin(), heat.end(), FireState.FireHeat)) << "heat after frame " << frame;
    ASSERT_TRUE(std::equal(image.begin(), image.end(), FireState.FireImage)) << "image after frame " << frame;
  }
}

TEST_F(FireFixture, ShownSixHundredPixelsBelowTheTextTopInsideTheBand) {
  struct Case {
    TextBandRecord band;
    uint8_t step;
    int16_t position;
    int firstLine, lastLine;  // lines written at columns 400..559; firstLine > lastLine: none
  };
  // The fire's first line is top + 600 - (16 / step) x position; lines strictly inside the band.
  const std::vector<Case> cases = {
      {{80, 462, 25}, 8, 240, 200, 298},
      {{80, 462, 25}, 8, 0, 1, 0},  // line 680: out of sight on entry
      {{80, 462, 25}, 8, 1, 1, 0},
      {{80, 462, 25}, 8, 300, 81, 178},  // from line 80 on, the band's own row is
                                         // skipped
      {{80, 462, 25}, 8, 130, 420, 461},
      {{140, 396, 17}, 16, 400, 340, 395},
      {{140, 396, 17}, 1, 40, 141, 198},
      {{80, 462, 25}, 2, -10, 1, 0},  // a negative position moves it further down
  };
  for (int frame = 0; frame < 200; ++frame) stepFire(0, textScrollOffset());  // flames of different rows to tell apart
  for (const Case& c : cases) {
    std::fill(page.begin(), page.end(), 0xEE);
    ReaderBandState.TextBand = c.band;
    ReaderBandState.ScrollSettings.step = c.step;
    ReaderState.ScrollPosition = c.position;
    stepFire(0, textScrollOffset());
    int start = c.band.top + 600 - (16 / c.step) * c.position;
    for (int line = 0; line < PageHeight; ++line) {
      bool written = line >= c.firstLine && line <= c.lastLine;
      const uint8_t* at = &page[size_t(line) * BytesPerLine];
      if (written) {
        const Rgb565* row = FireState.FireImage + (line - start + 2) * FireColumns;
        ASSERT_EQ(std::memcmp(at + 800, row, 320), 0) << "line " << line;
      } else {
        ASSERT_TRUE(std::all_of(at + 800, at + 1120, [](uint8_t b) { return b == 0xEE; })) << "line " << line;
      }
      ASSERT_EQ(at[798], 0xEE);
      ASSERT_EQ(at[1120], 0xEE);
    }
  }
}

}  // namespace
