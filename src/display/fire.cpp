// The fire of one article: a heat field averaged upwards in place from a random seed row, shown
// through a palette 600 pixels below the top of the article's text.
#include <algorithm>
#include <cstring>

#include "display/effects.h"
#include "display/reader_band.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARNWICK_FIRE_WIDE 1
#endif

namespace tarnwick {

FireStateRecord FireState;

// Cell (r, c) of rows -1..101 lies at index (r + 1) x 160 + c, so the neighbours left of column 0
// and right of column 159 are the ends of the rows above and below.
static constexpr int cellIndex(int row, int column) { return (row + 1) * FireColumns + column; }

constexpr int FireSeedRow = 100;
constexpr int FireSeedHeat = 160;
constexpr int FireShownRows = 99;  // image rows 1..99
constexpr int FireLeftColumn = 400;
constexpr int FireDepth = 600;  // below the top of the article's text

void buildFirePalette() {
  for (int ramp = 0; ramp < 4; ++ramp) FireState.FirePalette[32 * ramp] = 0;
  for (int i = 1; i <= 31; ++i) {
    uint8_t b = uint8_t(4 * i - 1);
    FireState.FirePalette[i] = rgb565(b, 0, 0);
    FireState.FirePalette[32 + i] = rgb565(128, b, 0);
    FireState.FirePalette[64 + i] = rgb565(128, 128, b);
    FireState.FirePalette[96 + i] = rgb565(128, 128, 128);
  }
}

// The quarter of the sum of four cells, (a + b + c + d) / 4, taken without a carry past 16 bits.
static uint16_t quarterOfSum(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return uint16_t((a >> 2) + (b >> 2) + (c >> 2) + (d >> 2) + (((a & 3) + (b & 3) + (c & 3) + (d & 3)) >> 2));
}

#ifdef TARNWICK_FIRE_WIDE
static bool hasAvx512Words() {
  static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return wide;
}

// averageRow, 32 cells at a time, where the processor has AVX-512 words.
__attribute__((target("avx512f,avx512bw"))) static void averageRowWide(uint16_t* __restrict fresh, const uint16_t* here,
                                                                       const uint16_t* left, const uint16_t* below) {
  static_assert(FireColumns % 32 == 0);
  const __m512i lowBits = _mm512_set1_epi16(3);
  for (int column = 0; column < FireColumns; column += 32) {
    const __m512i cells[4] = {_mm512_loadu_si512(here + column), _mm512_loadu_si512(here + column + 1),
                              _mm512_loadu_si512(left + column), _mm512_loadu_si512(below + column + 1)};
    __m512i quarters = _mm512_setzero_si512(), remainders = _mm512_setzero_si512();
    for (const __m512i& cell : cells) {
      quarters = _mm512_add_epi16(quarters, _mm512_srli_epi16(cell, 2));
      remainders = _mm512_add_epi16(remainders, _mm512_and_si512(cell, lowBits));
    }
    _mm512_storeu_si512(fresh + column, _mm512_add_epi16(quarters, _mm512_srli_epi16(remainders, 2)));
  }
}
#endif

// Cell c of a new row: the average of here[c], here[c + 1], left[c] and below[c + 1]. (The new
// row goes into a buffer of its own and its sums stay within 16 bits, so that the compiler can
// work on many cells at once.)
static void averageRow(uint16_t* __restrict fresh, const uint16_t* here, const uint16_t* left, const uint16_t* below) {
#ifdef TARNWICK_FIRE_WIDE
  if (hasAvx512Words()) return averageRowWide(fresh, here, left, below);
#endif
  for (int column = 0; column < FireColumns; ++column)
    fresh[column] = quarterOfSum(here[column], here[column + 1], left[column], below[column + 1]);
}

// One step of the heat field. Its rule walks column by column, each column from row 0 down to
// row 99: cell (r, c) becomes the average of (r, c), (r, c + 1), (r, c - 1) and (r + 1, c + 1),
// stored in place at (r - 1, c); after its column, the seed row 100 gets new heat. In that walk
// the left neighbour has already been overwritten this step (by the cell below it, one column
// back) and the other three have not, except where storage order carries a neighbour past a
// row end: left of column 0 lies (r - 1, 159), still old, and right of column 159 lie (r + 1, 0)
// and (r + 2, 0), already new (the seed of column 0 included). So the rows can as well be made
// whole, from the bottom up, each from the new row below it and copies of the old rows.
static void advanceHeat() {
  constexpr int RowCells = FireColumns + 1;  // a row and the cell after its end as the walk reads it
  uint16_t oldRows[3][RowCells];
  uint16_t* below = oldRows[0];  // row r + 1 before this step
  uint16_t* here = oldRows[1];   // row r before this step
  uint16_t* above = oldRows[2];  // the new row r - 1, then a copy of its old values
  const size_t rowBytes = sizeof oldRows[0];
  std::memcpy(below, FireState.FireHeat + cellIndex(FireSeedRow, 0), rowBytes);
  for (int column = 0; column < FireColumns; ++column)
    FireState.FireHeat[cellIndex(FireSeedRow, column)] = (nextRandom() & 128) ? FireSeedHeat : 0;
  std::memcpy(here, FireState.FireHeat + cellIndex(FireSeedRow - 1, 0), rowBytes);

  for (int row = FireSeedRow - 1; row >= 0; --row) {
    uint16_t* target = FireState.FireHeat + cellIndex(row - 1, 0);
    averageRow(above, here, FireState.FireHeat + cellIndex(row, 0) - 1, below);
    std::swap_ranges(above, above + FireColumns, target);  // the new row in, the old one out
    above[FireColumns] = target[FireColumns];
    uint16_t* spare = below;  // one row up: the old copies of its rows below, at and above it
    below = here;
    here = above;
    above = spare;
  }
}

constexpr int PaintedStart = cellIndex(-1, 0), PaintedEnd = cellIndex(FireSeedRow - 1, 0);

#ifdef TARNWICK_FIRE_WIDE
// 32 cells at a time where the processor has AVX-512 words: the 128 palette entries are four
// registers, and each cell picks its entry from them by its heat (which stays below 128 in these
// rows). Returns the cells done.
__attribute__((target("avx512f,avx512bw"))) static int paintThirtyTwoAtATime() {
  static_assert((PaintedEnd - PaintedStart) % 32 == 0);
  const __m512i* palette = reinterpret_cast<const __m512i*>(FireState.FirePalette);
  const __m512i first = _mm512_loadu_si512(palette), second = _mm512_loadu_si512(palette + 1);
  const __m512i third = _mm512_loadu_si512(palette + 2), fourth = _mm512_loadu_si512(palette + 3);
  const __m512i upperHalf = _mm512_set1_epi16(64);
  for (int at = PaintedStart; at < PaintedEnd; at += 32) {
    const __m512i heat = _mm512_loadu_si512(FireState.FireHeat + at);
    const __m512i lower = _mm512_permutex2var_epi16(first, heat, second);  // entries 0..63
    const __m512i upper = _mm512_permutex2var_epi16(third, heat, fourth);  // entries 64..127
    _mm512_storeu_si512(FireState.FireImage + at,
                        _mm512_mask_blend_epi16(_mm512_test_epi16_mask(heat, upperHalf), lower, upper));
  }
  return PaintedEnd - PaintedStart;
}
#endif

// Every heat cell of rows -1..98, the rows a step writes, shown through the palette; elsewhere
// four cells at a time, read and written as one 64-bit word each.
static void paintImage() {
  static_assert(FireColumns % 4 == 0);
  int at = PaintedStart;
#ifdef TARNWICK_FIRE_WIDE
  if (hasAvx512Words()) at += paintThirtyTwoAtATime();
#endif
  const uint16_t* heat = FireState.FireHeat;
  Rgb565* image = FireState.FireImage;
  for (; at < PaintedEnd; at += 4) {
    uint64_t four;
    std::memcpy(&four, heat + at, sizeof four);
    const uint64_t pixels =
        uint64_t(FireState.FirePalette[four & 0xFFFF]) | uint64_t(FireState.FirePalette[four >> 16 & 0xFFFF]) << 16 |
        uint64_t(FireState.FirePalette[four >> 32 & 0xFFFF]) << 32 | uint64_t(FireState.FirePalette[four >> 48]) << 48;
    std::memcpy(image + at, &pixels, sizeof pixels);
  }
}

// Image row 1 + k goes to line top + 600 - O + k, strictly inside the text band; O is the
// text's scroll offset, so the fire scrolls with the text.
static void showFire(int page, int offset) {
  uint8_t* base = pageAddress(page);
  for (int k = 0; k < FireShownRows; ++k) {
    int line = ReaderBandState.TextBand.top + FireDepth - offset + k;
    if (line <= ReaderBandState.TextBand.top || line >= ReaderBandState.TextBand.bottom) continue;
    std::memcpy(base + size_t(line) * BytesPerLine + FireLeftColumn * 2, FireState.FireImage + cellIndex(1 + k, 0),
                FireColumns * sizeof(Rgb565));
  }
}

void stepFire(int page, int scrollOffset) {
  advanceHeat();
  paintImage();
  showFire(page, scrollOffset);
}

}  // namespace tarnwick
