#pragma once
// A small RGB raster for drawing the demo issue's pictures, with the few shapes they need and
// text in the issue's own 8x16 font.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

struct Colour {
  uint8_t r, g, b;
};

Colour mix(Colour a, Colour b, double t);  // t = 0 gives a, 1 gives b

struct Canvas {
  int width, height;
  std::vector<uint8_t> rgb;  // width x height x 3, top row first

  Canvas(int w, int h, Colour fill = {0, 0, 0});
  Colour at(int x, int y) const;
  void set(int x, int y, Colour c);  // clipped
  void blend(int x, int y, Colour c, double alpha);
  void fillRect(int x, int y, int w, int h, Colour c);
  void frameRect(int x, int y, int w, int h, Colour c);
  void verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom);
  void fillCircle(double cx, double cy, double radius, Colour c);
  void line(int x0, int y0, int x1, int y1, Colour c);
  Canvas crop(int x, int y, int w, int h) const;
  void paste(const Canvas& from, int x, int y);
};

// The 256 glyphs of 8x16 pixels, bit 7 leftmost, from a font file as tkmtool reads it.
struct GlyphFont {
  std::vector<uint8_t> glyphs;  // 4096 bytes
};
GlyphFont loadGlyphFont(const std::string& path);

// Draws `text` (code page bytes) with each font pixel as a `scale` x `scale` block.
void drawString(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text, int scale, Colour colour);
// The same with a one-block dark shadow below and to the right.
void drawShadowedString(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text, int scale,
                        Colour colour);
int stringWidth(const std::string& text, int scale);
// Only the capital-height rows 2 to 11 of each glyph, each font pixel as a `scaleX` x `scaleY` block,
// shaded from `top` on the first drawn row to `bottom` on the last: 10 x scaleY rows from y.
void drawCapitals(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text, int scaleX, int scaleY,
                  Colour top, Colour bottom);

void savePng(const Canvas& canvas, const std::string& path);
void saveJpeg(const Canvas& canvas, const std::string& path, int quality);

}  // namespace tarnwick
