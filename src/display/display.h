#pragma once
// The drawing surface, its two pages, the Rgb565 pictures and the drawing primitives and font.
// Every routine draws into page `page` (0 or 1) of DisplayState.drawBase; none clips beyond the
// one rule its callers need.
#include <cstddef>
#include <cstdint>

#include "platform/machine.h"

namespace tarnwick {

using Rgb565 = uint16_t;
constexpr Rgb565 ColourKey = 2016;  // pure green: keyed blits leave such pixels out

constexpr uint32_t BytesPerLine = 1280;
constexpr uint32_t PageStride = 655360;                       // 512 lines of 1280 bytes
constexpr uint32_t ScreenBytes = PageWidth * PageHeight * 2;  // 614,400
constexpr uint32_t ScreenBufferBytes = 700000;                // the full-screen image blocks

struct DisplayStateRecord {
  uint8_t* drawBase;      // page 0 of the drawing surface
  uint8_t* frameBuffer;   // the mapped video memory
  uint32_t bytesPerLine;  // always 1280
  uint8_t backPage;       // the page the current frame draws into
};
extern DisplayStateRecord DisplayState;

inline uint8_t* pageAddress(int page) { return DisplayState.drawBase + size_t(page) * PageStride; }

struct Picture {
  uint16_t width, height;
  Rgb565* pixels;  // width x height values, row 0 first (nullptr: not loaded)
};
constexpr int PictureCapacity = 500;

// Pictures with fixed roles.
constexpr int PointerPicture = 6;
constexpr int MenuBackgroundPicture = 9;
constexpr int FooterStripPicture = 27;
constexpr int HeaderStripPicture = 28;

constexpr size_t FontBytes = 4096;
constexpr size_t FontBlockBytes = 5000;

// What the issue gives the display to draw: its pictures and its font.
struct GraphicsStateRecord {
  Picture PictureTable[PictureCapacity]{};
  uint8_t* Font = nullptr;  // 256 glyphs of 16 rows, bit 7 leftmost, in a 5000-byte block
};
extern GraphicsStateRecord GraphicsState;

constexpr Rgb565 MenuTextColour = 5678;
constexpr Rgb565 MenuHighlightColour = 45678;
constexpr Rgb565 ListNormalColour = 36577;
constexpr Rgb565 ListHighlightColour = 56535;
constexpr Rgb565 ListFrameColour = 6745;

Rgb565 rgb565(uint8_t red, uint8_t green, uint8_t blue);
// The same packing, inline for per-pixel loops.
constexpr Rgb565 packRgb565(uint8_t red, uint8_t green, uint8_t blue) {
  return Rgb565((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}
// The 8-bit channels a screen shows for an Rgb565 value: each field widened with its top bits
// repeated below, so that full intensity stays 255 and packing gives the value back.
struct WidenedRgb {
  uint8_t red, green, blue;
};
constexpr WidenedRgb widenRgb565Pixel(Rgb565 p) {
  const unsigned r = p >> 11, g = p >> 5 & 0x3F, b = p & 0x1F;
  return {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2)};
}

// Both pages with their unseen lines: nothing is ever written outside this span of drawBase.
constexpr uint32_t SurfaceBytes = 2 * PageStride;

void drawText(int x, int y, const char* text, Rgb565 colour, int page);
// One article glyph, rows strictly inside TextBand (top < line < bottom), columns below 640.
void drawBandGlyph(int x, int y, uint8_t character, Rgb565 colour, int page);
// The contents list's fixed highlight band: its titles' glyph rows on these lines take the band colour.
constexpr int ListBandFirstLine = 265;
constexpr int ListBandLastLine = 279;
// One list glyph, rows strictly between clipTop and clipBottom; lines 265..279 in bandColour.
void drawListGlyph(int x, int y, uint8_t character, Rgb565 bandColour, Rgb565 otherColour, int page, int clipTop,
                   int clipBottom);
// Runs of glyphs in consecutive cells: character i at x + 8i, exactly as the glyph calls above
// one by one would draw them (a band glyph in colours[i]), but a whole line of the run at a time.
void drawBandGlyphRun(int x, int y, const uint8_t* characters, const Rgb565* colours, int count, int page);
void drawListGlyphRun(int x, int y, const uint8_t* characters, int count, Rgb565 bandColour, Rgb565 otherColour,
                      int page, int clipTop, int clipBottom);
// Half-height text at line 200 + (y + r) / 2, moved right by `jitter`.
void drawHeading(int x, int y, const char* text, Rgb565 colour, int page, uint8_t jitter);

void copyPicture(const Rgb565* screenImage, int page);
void blitRows(const Picture& picture, int x, int y, int page);
void blitRowsInBand(const Picture& picture, int x, int y, int offset, int page);
void blitKeyed(const Picture& picture, int x, int y, int page);
void blitKeyedIntoBuffer(const Rgb565* pixels, int width, int height, int firstLine, Rgb565* buffer, Rgb565 key);
// The mouse pointer (picture 6) at MouseState.x, MouseState.y on `page`, clipped at column 639
// and line 479.
void drawMousePointer(int page);

}  // namespace tarnwick
