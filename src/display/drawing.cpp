// Pixels into a page: text from the 8x16 font, picture copies and blits, the mouse pointer.
// Every write stays inside the two pages (SurfaceBytes from drawBase); a position that would
// leave them is dropped there, which the callers' own clipping rules never reach.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "display/display.h"
#include "display/glyph_cells.h"
#include "display/reader_band.h"
#include "input/input.h"

namespace tarnwick {

namespace {

constexpr int HeadingFirstLine = 200;

void putPixel(int64_t offset, Rgb565 colour) {
  if (offset >= 0 && offset + int64_t(sizeof colour) <= int64_t(SurfaceBytes))
    std::memcpy(DisplayState.drawBase + offset, &colour, sizeof colour);
}

// Copies `bytes` to `offset` from drawBase, leaving out whatever falls outside the two pages.
void copySpan(int64_t offset, const void* from, int64_t bytes) {
  const auto* source = static_cast<const uint8_t*>(from);
  if (offset < 0) {
    source -= offset;
    bytes += offset;
    offset = 0;
  }
  bytes = std::min<int64_t>(bytes, int64_t(SurfaceBytes) - offset);
  if (bytes > 0) std::memcpy(DisplayState.drawBase + offset, source, size_t(bytes));
}

int64_t lineOffset(int page, int64_t line, int64_t column) {
  return int64_t(page) * PageStride + line * BytesPerLine + column * 2;
}

// For every glyph row value, the mask of its eight pixels (leftmost first) as two 64-bit words of
// four 16-bit pixels each, so that a whole glyph row is blended into the page in one 16-byte step.
// (Pixel i of a row is bytes 2i and 2i + 1, which a little-endian 64-bit load puts at bit 16i.)
static_assert(std::endian::native == std::endian::little);
struct RowMask {
  uint64_t left, right;
};
constexpr auto RowMasks = [] {
  std::array<RowMask, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int i = 0; i < GlyphWidth; ++i)
      if (bits & (0x80 >> i)) (i < 4 ? masks[bits].left : masks[bits].right) |= uint64_t(0xFFFF) << (16 * (i % 4));
  return masks;
}();

uint64_t fourTimes(Rgb565 colour) { return uint64_t(colour) * 0x0001000100010001ull; }

// The eight pixels at `at` take `colours` where the mask is set and keep their value elsewhere.
void blendRow(uint8_t* at, const RowMask& mask, uint64_t colours) {
  uint64_t pixels[2];
  std::memcpy(pixels, at, sizeof pixels);
  pixels[0] = (pixels[0] & ~mask.left) | (colours & mask.left);
  pixels[1] = (pixels[1] & ~mask.right) | (colours & mask.right);
  std::memcpy(at, pixels, sizeof pixels);
}

// The glyph rule for one glyph row: bit k of `bits` lights column x + 8 - k of `line`. Column and
// line are reduced to 16 bits; columns at or beyond columnLimit are left out. A row that lies
// wholly inside one line of the surface is blended in directly, any other pixel by pixel.
void drawGlyphRow(int page, int x, int line, uint8_t bits, Rgb565 colour, int columnLimit) {
  if (bits == 0) return;
  const int64_t lineStart = int64_t(page) * PageStride + int64_t(uint16_t(line)) * BytesPerLine;
  const int first = x + 1, last = x + GlyphWidth;
  if (first >= 0 && last < std::min(columnLimit, PageWidth) &&
      lineStart + int64_t(last + 1) * 2 <= int64_t(SurfaceBytes)) {
    blendRow(DisplayState.drawBase + lineStart + int64_t(first) * 2, RowMasks[bits], fourTimes(colour));
    return;
  }
  for (int bit = 0; bit < GlyphWidth; ++bit) {
    const uint16_t column = uint16_t(x + GlyphWidth - bit);
    if (bits >> bit & 1 && column < columnLimit) putPixel(lineStart + int64_t(column) * 2, colour);
  }
}

constexpr int AnyColumn = 1 << 16;
constexpr int AnyLineAbove = -1, AnyLineBelow = 1 << 16;

// A glyph's 16 row bytes as two little-endian words, row r in byte r % 8 of word r / 8, so that
// all rows are masked and moved at once.
constexpr uint64_t EveryByte = 0x0101010101010101;
struct GlyphWords {
  uint64_t upper, lower;
};
inline GlyphWords wordsOf(const uint8_t* glyph, uint8_t shownColumns) {
  uint64_t upper, lower;
  std::memcpy(&upper, glyph, sizeof upper);
  std::memcpy(&lower, glyph + 8, sizeof lower);
  return {upper & shownColumns * EveryByte, lower & shownColumns * EveryByte};
}
// The first row with a set bit and the row after the last one, of a glyph that is not blank.
inline int firstSetRow(GlyphWords rows) {
  return (std::countr_zero(rows.upper) + (rows.upper ? 0 : std::countr_zero(rows.lower))) / 8;
}
inline int endOfSetRows(GlyphWords rows) {
  return GlyphRows - (std::countl_zero(rows.lower) + (rows.lower ? 0 : std::countl_zero(rows.upper))) / 8;
}
// Every row's pixels moved `count` (0..8) columns right or left; those that leave the row are dropped.
inline GlyphWords movedRight(GlyphWords rows, int count) {
  const uint64_t kept = uint64_t(0xFF >> count) * EveryByte;
  return {rows.upper >> count & kept, rows.lower >> count & kept};
}
inline GlyphWords movedLeft(GlyphWords rows, int count) {
  const uint64_t kept = uint64_t(0xFF << count & 0xFF) * EveryByte;
  return {rows.upper << count & kept, rows.lower << count & kept};
}

// The bits of a glyph row at x (columns x + 1 to x + 8, not reduced) whose columns lie below columnLimit.
uint8_t bitsBelow(int x, int columnLimit) {
  const int cut = x + GlyphWidth + 1 - columnLimit;  // bits 0 to cut - 1 fall at or beyond the limit
  return cut <= 0 ? 0xFF : cut >= GlyphWidth ? 0 : uint8_t(0xFF << cut);
}

// Keyed rows 0..height-1 and columns 0..width-2; nothing right of lastColumn or below lastLine.
void blitKeyedUpTo(const Picture& picture, int x, int y, int page, int lastColumn, int lastLine) {
  if (!picture.pixels) return;
  for (int row = 0; row < picture.height && y + row <= lastLine; ++row) {
    const Rgb565* from = picture.pixels + size_t(row) * picture.width;
    for (int column = 0; column + 1 < picture.width && x + column <= lastColumn; ++column)
      if (from[column] != ColourKey) putPixel(lineOffset(page, y + row, x + column), from[column]);
  }
}

// The glyph rule row by row, with lines reduced to 16 bits and kept strictly between above and below.
template <typename ColourOfLine>
void drawRowByRow(int page, int x, int y, const uint8_t* glyph, int above, int below, int columnLimit,
                  ColourOfLine colourOf) {
  for (int row = 0; row < GlyphRows; ++row) {
    const int line = uint16_t(y + row);
    if (above < line && line < below) drawGlyphRow(page, x, line, glyph[row], colourOf(line), columnLimit);
  }
}

// Rows firstRow..endRow-1 of `rows` into the 16-byte blocks from `block` down the page, row r
// in colourOf(y + r).
template <typename ColourOfLine>
void blendRows(uint8_t* block, GlyphWords rows, int y, int firstRow, int endRow, ColourOfLine colourOf) {
  uint8_t bits[GlyphRows];
  std::memcpy(bits, &rows.upper, 8);
  std::memcpy(bits + 8, &rows.lower, 8);
  for (int row = firstRow; row < endRow; ++row, block += BytesPerLine)
    blendRow(block, RowMasks[bits[row]], fourTimes(colourOf(y + row)));
}

// The rows of a glyph at x, y whose 16-bit lines lie strictly between above and below, each in
// colourOf(line). Where no line or column is reduced and the rows lie inside the surface, only
// the rows from the first to the last set one are blended in, straight down the page, as 16-byte
// blocks aligned in memory: a row that starts `shift` pixels into its block fills the block's
// last 8 - shift pixels, and the first `shift` pixels of the next block when the glyph has any
// set there. (The row's own unaligned 16 bytes would share memory words with the row of the
// glyph beside it, and the processor would then wait for that store before every load.)
template <typename ColourOfLine>
void drawClippedGlyph(int page, int x, int y, uint8_t character, int above, int below, int columnLimit,
                      ColourOfLine colourOf) {
  const uint8_t* glyph = glyphOf(character);
  if (y < 0 || y + GlyphRows > 0x10000 || x + 1 < 0 || x + GlyphWidth > 0xFFFF) {
    drawRowByRow(page, x, y, glyph, above, below, columnLimit, colourOf);
    return;
  }
  const GlyphWords rows = wordsOf(glyph, bitsBelow(x, columnLimit));
  if ((rows.upper | rows.lower) == 0) return;
  const int firstRow = std::max(firstSetRow(rows), above + 1 - y);
  const int endRow = std::min(endOfSetRows(rows), below - y);
  if (firstRow >= endRow) return;

  // Lines are whole 16-byte blocks, so column x + 1 lies equally far into a block on every line.
  static_assert(BytesPerLine % 16 == 0 && PageStride % BytesPerLine == 0);
  const uintptr_t address = reinterpret_cast<uintptr_t>(DisplayState.drawBase) + uintptr_t(2 * (x + 1));
  const int shift = int(address % 16) / 2;
  const GlyphWords inNext = movedLeft(rows, 8 - shift);
  const bool spills = (inNext.upper | inNext.lower) != 0;
  const int blockByte = 2 * (x + 1 - shift);  // in the line
  const int64_t firstLine = int64_t(page) * (PageStride / BytesPerLine) + y + firstRow;
  const int64_t lastLine = firstLine + (endRow - 1 - firstRow);
  if (address % 2 != 0 || blockByte < 0 || blockByte + (spills ? 32 : 16) > int(BytesPerLine) || firstLine < 0 ||
      lastLine >= int64_t(SurfaceBytes / BytesPerLine)) {
    drawRowByRow(page, x, y, glyph, above, below, columnLimit, colourOf);
    return;
  }
  uint8_t* block = DisplayState.drawBase + firstLine * BytesPerLine + blockByte;
  blendRows(block, movedRight(rows, shift), y, firstRow, endRow, colourOf);
  if (spills) blendRows(block + 16, inNext, y, firstRow, endRow, colourOf);
}

}  // namespace

Rgb565 rgb565(uint8_t red, uint8_t green, uint8_t blue) { return packRgb565(red, green, blue); }

void drawText(int x, int y, const char* text, Rgb565 colour, int page) {
  for (int i = 0; text[i] != 0; ++i)
    drawClippedGlyph(page, x + GlyphWidth * i, y, uint8_t(text[i]), AnyLineAbove, AnyLineBelow, AnyColumn,
                     [colour](int) { return colour; });
}

void drawBandGlyph(int x, int y, uint8_t character, Rgb565 colour, int page) {
  if (character == Space) return;
  drawClippedGlyph(page, x, y, character, ReaderBandState.TextBand.top, ReaderBandState.TextBand.bottom, PageWidth,
                   [colour](int) { return colour; });
}

void drawListGlyph(int x, int y, uint8_t character, Rgb565 bandColour, Rgb565 otherColour, int page, int clipTop,
                   int clipBottom) {
  if (character == Space) return;
  drawClippedGlyph(page, x, y, character, clipTop, clipBottom, AnyColumn, [=](int line) {
    return ListBandFirstLine <= line && line <= ListBandLastLine ? bandColour : otherColour;
  });
}

// Glyph row r lands on line 200 + (y + r) / 2, so two rows share a line: half-height text.
void drawHeading(int x, int y, const char* text, Rgb565 colour, int page, uint8_t jitter) {
  for (int i = 0; text[i] != 0; ++i) {
    const uint8_t* glyph = glyphOf(uint8_t(text[i]));
    for (int row = 0; row < GlyphRows; ++row)
      drawGlyphRow(page, x + GlyphWidth * i + jitter, HeadingFirstLine + (y + row) / 2, glyph[row], colour, AnyColumn);
  }
}

void copyPicture(const Rgb565* screenImage, int page) { std::memcpy(pageAddress(page), screenImage, ScreenBytes); }

void blitRows(const Picture& picture, int x, int y, int page) {
  if (!picture.pixels) return;
  for (int row = 1; row < picture.height; ++row)
    copySpan(lineOffset(page, y + row - 1, x), picture.pixels + size_t(row) * picture.width,
             int64_t(picture.width) * 2);
}

void blitRowsInBand(const Picture& picture, int x, int y, int offset, int page) {
  if (!picture.pixels || x >= PageWidth) return;
  const int64_t shown = std::min(int64_t(picture.width), int64_t(PageWidth) - x);
  for (int row = 1; row < picture.height; ++row) {
    const int line = ReaderBandState.TextBand.top + y + (row - 1) - offset;
    if (ReaderBandState.TextBand.top < line && line < ReaderBandState.TextBand.bottom)
      copySpan(lineOffset(page, line, x), picture.pixels + size_t(row) * picture.width, shown * 2);
  }
}

void blitKeyed(const Picture& picture, int x, int y, int page) { blitKeyedUpTo(picture, x, y, page, INT_MAX, INT_MAX); }

void blitKeyedIntoBuffer(const Rgb565* pixels, int width, int height, int firstLine, Rgb565* buffer, Rgb565 key) {
  constexpr int64_t BufferPixels = ScreenBufferBytes / sizeof(Rgb565);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column + 1 < width; ++column) {
      const Rgb565 pixel = pixels[size_t(row) * width + column];
      const int64_t at = int64_t(firstLine) * PageWidth + int64_t(row) * width + column;
      if (pixel != key && at >= 0 && at < BufferPixels) buffer[at] = pixel;
    }
}

void drawMousePointer(int page) {
  blitKeyedUpTo(GraphicsState.PictureTable[PointerPicture], MouseState.x, MouseState.y, page, PageWidth - 1,
                PageHeight - 1);
}

}  // namespace tarnwick
