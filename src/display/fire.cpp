// The fire of one article: a heat field averaged upwards in place from a random seed row, shown
// through a palette 600 pixels below the top of the article's text.
#include <cstring>

#include "display/effects.h"
#include "reader/reader.h"

uint16_t* FireHeat = nullptr;
Rgb565* FireImage = nullptr;
Rgb565 FirePalette[128];

// Cell (r, c) of rows -1..101 lies at index (r + 1) x 160 + c, so the neighbours left of column 0
// and right of column 159 are the ends of the rows above and below.
static constexpr int cellIndex(int row, int column) { return (row + 1) * FireColumns + column; }

constexpr int FireSeedRow = 100;
constexpr int FireSeedHeat = 160;
constexpr int FireShownRows = 99;   // image rows 1..99
constexpr int FireLeftColumn = 400;
constexpr int FireDepth = 600;      // below the top of the article's text

void buildFirePalette() {
  for (int ramp = 0; ramp < 4; ++ramp) FirePalette[32 * ramp] = 0;
  for (int i = 1; i <= 31; ++i) {
    uint8_t b = uint8_t(4 * i - 1);
    FirePalette[i] = rgb565(b, 0, 0);
    FirePalette[32 + i] = rgb565(128, b, 0);
    FirePalette[64 + i] = rgb565(128, 128, b);
    FirePalette[96 + i] = rgb565(128, 128, 128);
  }
}

// Column by column, each cell of rows 0..99 is averaged with its right, left and lower-right
// neighbours and moves one row up; the left neighbour already holds this step's value. The seed
// row gets its new heat after its column has been read.
static void advanceHeat() {
  for (int column = 0; column < FireColumns; ++column) {
    for (int row = 0; row <= 99; ++row) {
      int at = cellIndex(row, column);
      uint16_t heat = uint16_t((FireHeat[at] + FireHeat[at + 1] + FireHeat[at - 1] +
                                FireHeat[at + FireColumns + 1]) / 4);
      FireHeat[at - FireColumns] = heat;
      FireImage[at - FireColumns] = FirePalette[heat];
    }
    FireHeat[cellIndex(FireSeedRow, column)] = (nextRandom() & 128) ? FireSeedHeat : 0;
  }
}

// Image row 1 + k goes to line top + 600 - O + k, strictly inside the text band; O is the
// embedded pictures' scroll offset, so the fire scrolls with the text.
static void showFire(int page) {
  int offset = (16 / ScrollSettings.step) * ScrollPosition;
  uint8_t* base = pageAddress(page);
  for (int k = 0; k < FireShownRows; ++k) {
    int line = TextBand.top + FireDepth - offset + k;
    if (line <= TextBand.top || line >= TextBand.bottom) continue;
    std::memcpy(base + size_t(line) * BytesPerLine + FireLeftColumn * 2, FireImage + cellIndex(1 + k, 0),
                FireColumns * sizeof(Rgb565));
  }
}

void stepFire(int page) {
  advanceHeat();
  showFire(page);
}
