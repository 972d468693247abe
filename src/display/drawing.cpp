// Pixels into a page: text from the 8x16 font, picture copies and blits, the mouse pointer.
// Every write stays inside the two pages (SurfaceBytes from drawBase); a position that would
// leave them is dropped there, which the callers' own clipping rules never reach.
#include <algorithm>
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

// Glyph routines reduce column and line to 16 bits before forming the address.
void putGlyphPixel(int page, int column, int line, Rgb565 colour) {
  putPixel(int64_t(page) * PageStride + int64_t(uint16_t(line)) * BytesPerLine +
               int64_t(uint16_t(column)) * 2,
           colour);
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

// The glyph rule: for every set bit k of glyph row r, plot(column x + 8 - k, row r).
template <typename Plot>
void forEachGlyphPixel(int x, uint8_t character, Plot plot) {
  const uint8_t* glyph = Font + GlyphRows * character;
  for (int row = 0; row < GlyphRows; ++row)
    for (int bit = 0; bit < GlyphWidth; ++bit)
      if (glyph[row] >> bit & 1) plot(x + GlyphWidth - bit, row);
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

}  // namespace

Rgb565 rgb565(uint8_t red, uint8_t green, uint8_t blue) { return packRgb565(red, green, blue); }

void drawText(int x, int y, const char* text, Rgb565 colour, int page) {
  for (int i = 0; text[i] != 0; ++i)
    forEachGlyphPixel(x + GlyphWidth * i, uint8_t(text[i]), [&](int column, int row) {
      putGlyphPixel(page, column, y + row, colour);
    });
}

void drawBandGlyph(int x, int y, uint8_t character, Rgb565 colour, int page) {
  if (character == Space) return;
  forEachGlyphPixel(x, character, [&](int column, int row) {
    const uint16_t line = uint16_t(y + row);
    if (TextBand.top < line && line < TextBand.bottom && uint16_t(column) < ScreenWidth)
      putGlyphPixel(page, column, line, colour);
  });
}

void drawListGlyph(int x, int y, uint8_t character, Rgb565 bandColour, Rgb565 otherColour, int page,
                   int clipTop, int clipBottom) {
  if (character == Space) return;
  forEachGlyphPixel(x, character, [&](int column, int row) {
    const int line = uint16_t(y + row);
    if (clipTop < line && line < clipBottom) {
      const bool inBand = ListBandFirstLine <= line && line <= ListBandLastLine;
      putGlyphPixel(page, column, line, inBand ? bandColour : otherColour);
    }
  });
}

void drawHeading(int x, int y, const char* text, Rgb565 colour, int page, uint8_t jitter) {
  for (int i = 0; text[i] != 0; ++i)
    forEachGlyphPixel(x + GlyphWidth * i + jitter, uint8_t(text[i]), [&](int column, int row) {
      putGlyphPixel(page, column, HeadingFirstLine + (y + row) / 2, colour);
    });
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
