// Glyph runs: a line of text drawn a screen line at a time instead of a glyph at a time. Where
// the processor has the AVX-512 byte and bit instructions, four glyphs (32 pixels) are done at
// once: their 16 row bytes are turned into one 32-pixel mask per screen line, and each line of
// the four takes their colours where its mask is set in one 64-byte step. Elsewhere, and for
// glyphs whose cells leave the line or whose lines leave the surface or wrap at 16 bits, the
// glyph routines draw them one by one. Both give the same image.
#include <algorithm>
#include <cstdint>

#include "display/display.h"
#include "display/glyph_cells.h"
#include "display/reader_band.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARNWICK_GLYPH_RUNS_WIDE 1
#endif

namespace tarnwick {

namespace {

constexpr int RunCapacity = 128;  // longer runs are drawn in pieces

#ifdef TARNWICK_GLYPH_RUNS_WIDE
#define WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni")))

bool wideDrawing() {
  static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni");
  return wide;
}

alignas(16) constexpr uint8_t BlankGlyph[GlyphRows] = {};

// Byte 4r + g of the result is row r of glyph g, from byte 16g + r of the four glyphs side by side.
WIDE_TARGET __m512i rowsByLine(const uint8_t* const glyphs[4]) {
  alignas(64) static constexpr uint8_t Order[64] = {0,  16, 32, 48, 1,  17, 33, 49, 2,  18, 34, 50, 3,  19, 35, 51,
                                                    4,  20, 36, 52, 5,  21, 37, 53, 6,  22, 38, 54, 7,  23, 39, 55,
                                                    8,  24, 40, 56, 9,  25, 41, 57, 10, 26, 42, 58, 11, 27, 43, 59,
                                                    12, 28, 44, 60, 13, 29, 45, 61, 14, 30, 46, 62, 15, 31, 47, 63};
  __m512i four = _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs[0])));
  four = _mm512_inserti32x4(four, _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs[1])), 1);
  four = _mm512_inserti32x4(four, _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs[2])), 2);
  four = _mm512_inserti32x4(four, _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs[3])), 3);
  four = _mm512_maskz_permutexvar_epi8(~__mmask64(0), _mm512_load_si512(Order),
                                       four);  // (GCC 12 warns of the unmasked form)
  // Bit 7 of a row byte is its leftmost pixel, bit 0 of a mask its first: every byte reversed.
  return _mm512_gf2p8affine_epi64_epi8(four, _mm512_set1_epi64(0x8040201008040201ll), 0);
}

// Pixels 8g..8g+7 of the result in colours[g], for g = 0..3.
WIDE_TARGET __m512i coloursOfFour(const Rgb565* colours) {
  alignas(64) static constexpr uint16_t Spread[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                      2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  const __m512i four = _mm512_zextsi128_si512(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(colours)));
  return _mm512_permutexvar_epi16(_mm512_load_si512(Spread), four);
}

// Glyphs 0..count-1 at x + 8i, whose cells all lie inside their line: their rows firstRow to
// endRow - 1, glyph row r on line `top` + r of the surface (lines counted from drawBase), in
// colours[i], or in bandColours[i] on the rows of bandRows (first, last).
struct BandRows {
  int first, last;
};
constexpr int GroupCapacity = (PageWidth / GlyphWidth + 3) / 4;  // a line holds at most 80 glyphs

// The masks and inks of each group of four first, the pixels after: a row's mask is then read
// long after its 64-byte store, instead of waiting for it.
struct FourGlyphs {
  alignas(64) uint32_t masks[GroupCapacity][GlyphRows];
  __m512i ink[GroupCapacity], bandInk[GroupCapacity];
  bool blank[GroupCapacity];
};

WIDE_TARGET void prepareFours(const uint8_t* characters, const Rgb565* colours, const Rgb565* bandColours, int count,
                              FourGlyphs& fours) {
  for (int group = 0, n = 0; group < count; group += 4, ++n) {
    const uint8_t* glyphs[4];
    Rgb565 groupColours[4] = {}, groupBandColours[4] = {};
    bool blank = true;
    for (int g = 0; g < 4; ++g) {
      const bool shown = group + g < count && characters[group + g] != Space;
      glyphs[g] = shown ? glyphOf(characters[group + g]) : BlankGlyph;
      if (group + g < count) {
        groupColours[g] = colours[group + g];
        groupBandColours[g] = bandColours[group + g];
      }
      blank = blank && !shown;
    }
    fours.blank[n] = blank;  // four spaces, as at the end of most lines
    if (blank) continue;
    _mm512_store_si512(fours.masks[n], rowsByLine(glyphs));
    fours.ink[n] = coloursOfFour(groupColours);
    fours.bandInk[n] = coloursOfFour(groupBandColours);
  }
}

WIDE_TARGET void drawFours(int x, int64_t top, int firstRow, int endRow, const uint8_t* characters,
                           const Rgb565* colours, const Rgb565* bandColours, BandRows bandRows, int count) {
  FourGlyphs fours;
  prepareFours(characters, colours, bandColours, count, fours);
  for (int group = 0, n = 0; group < count; group += 4, ++n) {
    if (fours.blank[n]) continue;
    const uint32_t* masks = fours.masks[n];
    const __m512i ink = fours.ink[n], bandInk = fours.bandInk[n];
    uint8_t* at = DisplayState.drawBase + (top + firstRow) * BytesPerLine + 2 * int64_t(x + 1 + GlyphWidth * group);
    // Four whole cells are 64 bytes of their own: blended in and written back whole. Fewer cells
    // write their set pixels only, so that nothing past the run is touched.
    const bool whole = group + 4 <= count;
    for (int row = firstRow; row < endRow; ++row, at += BytesPerLine) {
      if (!masks[row]) continue;
      const __m512i rowInk = bandRows.first <= row && row <= bandRows.last ? bandInk : ink;
      if (whole)
        _mm512_storeu_si512(at, _mm512_mask_blend_epi16(masks[row], _mm512_loadu_si512(at), rowInk));
      else
        _mm512_mask_storeu_epi16(at, masks[row], rowInk);
    }
  }
}

// The leading glyphs of a run at x whose cells (columns x + 8i + 1 to x + 8i + 8) lie inside
// their line, left of column 640.
int glyphsInsideLine(int x, int count) {
  if (x + GlyphWidth >= PageWidth) return 0;
  return std::min(count, (PageWidth - 1 - x - GlyphWidth) / GlyphWidth + 1);
}
#endif

// Draws in the wide form the run's leading glyphs that stay inside their line, on the lines
// strictly between `above` and `below`, lines bandFirst to bandLast in bandColours; returns how
// many glyphs that covers (0 where the wide form can't serve), whatever the lines. The caller
// draws the rest glyph by glyph.
int drawWideRun(int x, int y, const uint8_t* characters, const Rgb565* colours, const Rgb565* bandColours,
                int bandFirst, int bandLast, int count, int page, int above, int below) {
#ifdef TARNWICK_GLYPH_RUNS_WIDE
  const int64_t top = int64_t(page) * (PageStride / BytesPerLine) + y;
  if (!wideDrawing() || y < 0 || y + GlyphRows > 0x10000 || x + 1 < 0 ||
      top + GlyphRows > int64_t(SurfaceBytes / BytesPerLine))
    return 0;
  const int done = glyphsInsideLine(x, count);
  const int firstRow = std::max(0, above + 1 - y), endRow = std::min(GlyphRows, below - y);
  if (firstRow < endRow)
    drawFours(x, top, firstRow, endRow, characters, colours, bandColours, {bandFirst - y, bandLast - y}, done);
  return done;
#else
  (void)x, (void)y, (void)characters, (void)colours, (void)bandColours, (void)bandFirst, (void)bandLast;
  (void)count, (void)page, (void)above, (void)below;
  return 0;
#endif
}

}  // namespace

void drawBandGlyphRun(int x, int y, const uint8_t* characters, const Rgb565* colours, int count, int page) {
  const int done = drawWideRun(x, y, characters, colours, colours, 0, -1, count, page, ReaderBandState.TextBand.top,
                               ReaderBandState.TextBand.bottom);
  for (int i = done; i < count; ++i) drawBandGlyph(x + GlyphWidth * i, y, characters[i], colours[i], page);
}

void drawListGlyphRun(int x, int y, const uint8_t* characters, int count, Rgb565 bandColour, Rgb565 otherColour,
                      int page, int clipTop, int clipBottom) {
  for (int start = 0; start < count; start += RunCapacity) {
    const int length = std::min(RunCapacity, count - start), runX = x + GlyphWidth * start;
    const uint8_t* run = characters + start;
    Rgb565 band[RunCapacity], other[RunCapacity];
    std::fill(band, band + length, bandColour);
    std::fill(other, other + length, otherColour);
    const int done =
        drawWideRun(runX, y, run, other, band, ListBandFirstLine, ListBandLastLine, length, page, clipTop, clipBottom);
    for (int i = done; i < length; ++i)
      drawListGlyph(runX + GlyphWidth * i, y, run[i], bandColour, otherColour, page, clipTop, clipBottom);
  }
}

}  // namespace tarnwick
