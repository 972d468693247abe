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
#include "input/input.h"
#include "reader/reader.h"

namespace {

constexpr int GlyphRows = 16;
constexpr int GlyphWidth = 8;
constexpr uint8_t Space = 32;
constexpr int ListBandFirstLine = 265;
constexpr int ListBandLastLine = 279;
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
// four 16-bit pixels each, so that a whole glyph row is blended into the page in two steps.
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

void blendWord(uint8_t* at, uint64_t mask, uint64_t colours) {
  uint64_t pixels;
  std::memcpy(&pixels, at, sizeof pixels);
  pixels = (pixels & ~mask) | (colours & mask);
  std::memcpy(at, &pixels, sizeof pixels);
}

// The glyph rule for one glyph row: bit k of `bits` lights column x + 8 - k of `line`. Column and
// line are reduced to 16 bits; columns at or beyond columnLimit are left out. A row that lies
// wholly inside one line of the surface is blended in directly, any other pixel by pixel.
void drawGlyphRow(int page, int x, int line, uint8_t bits, Rgb565 colour, int columnLimit) {
  if (bits == 0) return;
  const int64_t lineStart = int64_t(page) * PageStride + int64_t(uint16_t(line)) * BytesPerLine;
  const int first = x + 1, last = x + GlyphWidth;
  if (first >= 0 && last < std::min(columnLimit, ScreenWidth) &&
      lineStart + int64_t(last + 1) * 2 <= int64_t(SurfaceBytes)) {
    uint8_t* row = DisplayState.drawBase + lineStart + int64_t(first) * 2;
    const uint64_t colours = uint64_t(colour) * 0x0001000100010001ull;
    blendWord(row, RowMasks[bits].left, colours);
    blendWord(row + 8, RowMasks[bits].right, colours);
    return;
  }
  for (int bit = 0; bit < GlyphWidth; ++bit) {
    const uint16_t column = uint16_t(x + GlyphWidth - bit);
    if (bits >> bit & 1 && column < columnLimit) putPixel(lineStart + int64_t(column) * 2, colour);
  }
}

constexpr int AnyColumn = 1 << 16;

const uint8_t* glyphOf(uint8_t character) { return Font + GlyphRows * character; }

// Keyed rows 0..height-1 and columns 0..width-2; nothing right of lastColumn or below lastLine.
void blitKeyedUpTo(const Picture& picture, int x, int y, int page, int lastColumn, int lastLine) {
  if (!picture.pixels) return;
  for (int row = 0; row < picture.height && y + row <= lastLine; ++row) {
    const Rgb565* from = picture.pixels + size_t(row) * picture.width;
    for (int column = 0; column + 1 < picture.width && x + column <= lastColumn; ++column)
      if (from[column] != ColourKey) putPixel(lineOffset(page, y + row, x + column), from[column]);
  }
}

// Glyph rows firstRow to endRow - 1 of `glyph` at x, y; colourOf(line) gives each row's colour.
// Where the rows lie on whole lines of the surface without any 16-bit wrap, they are blended in
// straight down the page; otherwise row by row with the reduction and the column limit.
template <typename ColourOfLine>
void drawGlyphRows(int page, int x, int y, const uint8_t* glyph, int firstRow, int endRow, int columnLimit,
                   ColourOfLine colourOf) {
  if (firstRow >= endRow) return;
  const int first = x + 1, last = x + GlyphWidth;
  const int64_t lastLineEnd = int64_t(page) * PageStride + int64_t(y + endRow - 1) * BytesPerLine + int64_t(last + 1) * 2;
  if (y + firstRow >= 0 && y + endRow <= 0x10000 && first >= 0 && last < std::min(columnLimit, ScreenWidth) &&
      lastLineEnd <= int64_t(SurfaceBytes)) {
    uint8_t* at = DisplayState.drawBase + int64_t(page) * PageStride + int64_t(y + firstRow) * BytesPerLine + first * 2;
    for (int row = firstRow; row < endRow; ++row, at += BytesPerLine) {
      const RowMask& mask = RowMasks[glyph[row]];
      const uint64_t colours = uint64_t(colourOf(y + row)) * 0x0001000100010001ull;
      blendWord(at, mask.left, colours);
      blendWord(at + 8, mask.right, colours);
    }
    return;
  }
  for (int row = firstRow; row < endRow; ++row)
    drawGlyphRow(page, x, y + row, glyph[row], colourOf(uint16_t(y + row)), columnLimit);
}

// The rows of a glyph at line y whose 16-bit lines lie strictly between above and below.
template <typename ColourOfLine>
void drawClippedGlyph(int page, int x, int y, uint8_t character, int above, int below, int columnLimit,
                      ColourOfLine colourOf) {
  const uint8_t* glyph = glyphOf(character);
  if (y >= 0 && y + GlyphRows <= 0x10000) {
    drawGlyphRows(page, x, y, glyph, std::max(0, above + 1 - y), std::min(GlyphRows, below - y), columnLimit, colourOf);
    return;
  }
  for (int row = 0; row < GlyphRows; ++row) {
    const int line = uint16_t(y + row);
    if (above < line && line < below) drawGlyphRow(page, x, line, glyph[row], colourOf(line), columnLimit);
  }
}

}  // namespace

Rgb565 rgb565(uint8_t red, uint8_t green, uint8_t blue) { return packRgb565(red, green, blue); }

void drawText(int x, int y, const char* text, Rgb565 colour, int page) {
  for (int i = 0; text[i] != 0; ++i)
    drawGlyphRows(page, x + GlyphWidth * i, y, glyphOf(uint8_t(text[i])), 0, GlyphRows, AnyColumn,
                  [colour](int) { return colour; });
}

void drawBandGlyph(int x, int y, uint8_t character, Rgb565 colour, int page) {
  if (character == Space) return;
  drawClippedGlyph(page, x, y, character, TextBand.top, TextBand.bottom, ScreenWidth,
                   [colour](int) { return colour; });
}

void drawListGlyph(int x, int y, uint8_t character, Rgb565 bandColour, Rgb565 otherColour, int page,
                   int clipTop, int clipBottom) {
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
      drawGlyphRow(page, x + GlyphWidth * i + jitter, HeadingFirstLine + (y + row) / 2, glyph[row], colour,
                   AnyColumn);
  }
}

void copyPicture(const Rgb565* screenImage, int page) {
  std::memcpy(pageAddress(page), screenImage, ScreenBytes);
}

void blitRows(const Picture& picture, int x, int y, int page) {
  if (!picture.pixels) return;
  for (int row = 1; row < picture.height; ++row)
    copySpan(lineOffset(page, y + row - 1, x), picture.pixels + size_t(row) * picture.width,
             int64_t(picture.width) * 2);
}

void blitRowsInBand(const Picture& picture, int x, int y, int offset, int page) {
  if (!picture.pixels || x >= ScreenWidth) return;
  const int64_t shown = std::min(int64_t(picture.width), int64_t(ScreenWidth) - x);
  for (int row = 1; row < picture.height; ++row) {
    const int line = TextBand.top + y + (row - 1) - offset;
    if (TextBand.top < line && line < TextBand.bottom)
      copySpan(lineOffset(page, line, x), picture.pixels + size_t(row) * picture.width, shown * 2);
  }
}

void blitKeyed(const Picture& picture, int x, int y, int page) {
  blitKeyedUpTo(picture, x, y, page, INT_MAX, INT_MAX);
}

void blitKeyedIntoBuffer(const Rgb565* pixels, int width, int height, int firstLine, Rgb565* buffer,
                         Rgb565 key) {
  constexpr int64_t BufferPixels = ScreenBufferBytes / sizeof(Rgb565);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column + 1 < width; ++column) {
      const Rgb565 pixel = pixels[size_t(row) * width + column];
      const int64_t at = int64_t(firstLine) * ScreenWidth + int64_t(row) * width + column;
      if (pixel != key && at >= 0 && at < BufferPixels) buffer[at] = pixel;
    }
}

void drawMousePointer(int page) {
  blitKeyedUpTo(PictureTable[PointerPicture], MouseState.x, MouseState.y, page, ScreenWidth - 1,
                ScreenHeight - 1);
}
