/*
 * Draws on an in-memory image of three bytes a pixel, stored row by row, and saves it as PNG or
 * JPEG. Shapes and text reach the pixels through set(), which drops points outside the canvas, so
 * a drawing may hang over an edge. Text needs a font from loadGlyphFont() first. Loading and
 * saving throw std::runtime_error on failure.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "authoring/font_file.h"
#include "common/file_bytes.h"
#include "common/jpeg_memory.h"
#include "common/png_files.h"
#include "common/rgb_image.h"

namespace tarnwick {

// Goes from a at t = 0 to b at t = 1, rounding to the nearest step: 100 towards 200 at 0.25 gives
// 125.
Colour mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

Canvas::Canvas(int w, int h, Colour fill) : width(w), height(h), rgb(size_t(w) * h * 3) { fillRect(0, 0, w, h, fill); }

// Unlike set(), this has no bounds check: blend() tests the point first and crop() clamps it.
Colour Canvas::at(int x, int y) const {
  const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

void Canvas::set(int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

void Canvas::blend(int x, int y, Colour c, double alpha) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  set(x, y, mix(at(x, y), c, alpha));
}

void Canvas::fillRect(int x, int y, int w, int h, Colour c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Canvas::frameRect(int x, int y, int w, int h, Colour c) {
  fillRect(x, y, w, 1, c);
  fillRect(x, y + h - 1, w, 1, c);
  fillRect(x, y, 1, h, c);
  fillRect(x + w - 1, y, 1, h, c);
}

// The last row gets exactly the bottom colour, hence h - 1; a single row takes the top one instead
// of dividing by zero.
void Canvas::verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom) {
  for (int j = 0; j < h; ++j) fillRect(x, y + j, w, 1, mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0));
}

void Canvas::fillCircle(double cx, double cy, double radius, Colour c) {
  for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
    for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
      // Edge pixels are blended by how far inside the circle their centre lies.
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // With a radius of 3, a pixel centre 3 away is half covered, one 2.5 away fully and one 3.5
      // away not at all.
      double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
      if (coverage > 0) blend(x, y, c, coverage);
    }
}

void Canvas::line(int x0, int y0, int x1, int y1, Colour c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // Bresenham's algorithm in whole numbers, both ends included. From (0,0) to (3,1) the error
  // starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1). e2 is taken once per step,
  // because the first test changes error before the second.
  int error = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * error;
    if (e2 >= dy) error += dy, x0 += sx;
    if (e2 <= dx) error += dx, y0 += sy;
  }
}

// Parts of the rectangle outside the canvas repeat its nearest edge pixels: from x = -2, the first
// three columns are all column 0.
Canvas Canvas::crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.set(i, j, at(std::clamp(x + i, 0, width - 1), std::clamp(y + j, 0, height - 1)));
  return out;
}

void Canvas::paste(const Canvas& from, int x, int y) {
  for (int j = 0; j < from.height; ++j)
    for (int i = 0; i < from.width; ++i) set(x + i, y + j, from.at(i, j));
}

GlyphFont loadGlyphFont(const std::string& path) {
  std::vector<uint8_t> file;
  GlyphFont font;
  std::string error;
  if (!readFileBytes(path, file, error) || !readFontBytes(file, font.glyphs, error)) throw std::runtime_error(error);
  return font;
}

void drawString(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text, int scale,
                Colour colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A glyph is 16 bytes, one a row, with the leftmost pixel in the high bit. Without the cast to
    // uint8_t, characters above 127 could give a negative index where char is signed.
    const uint8_t* glyph = &font.glyphs[size_t(uint8_t(text[i])) * 16];
    for (int row = 0; row < 16; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph[row] & (0x80 >> bit))
          canvas.fillRect(x + int(i) * 8 * scale + bit * scale, y + row * scale, scale, scale, colour);
  }
}

void drawShadowedString(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text, int scale,
                        Colour colour) {
  drawString(canvas, font, x + scale, y + scale, text, scale, {0, 0, 0});
  drawString(canvas, font, x, y, text, scale, colour);
}

int stringWidth(const std::string& text, int scale) { return int(text.size()) * 8 * scale; }

void drawCapitals(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text, int scaleX, int scaleY,
                  Colour top, Colour bottom) {
  constexpr int FirstRow = 2, Rows = 10;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = &font.glyphs[size_t(uint8_t(text[i])) * 16];
    for (int row = 0; row < Rows; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph[FirstRow + row] & (0x80 >> bit))
          for (int k = 0; k < scaleY; ++k) {
            int line = row * scaleY + k;
            canvas.fillRect(x + int(i) * 8 * scaleX + bit * scaleX, y + line, scaleX, 1,
                            mix(top, bottom, double(line) / (Rows * scaleY - 1)));
          }
  }
}

namespace {

RgbImage imageOf(const Canvas& canvas) { return {canvas.width, canvas.height, canvas.rgb}; }

// The caller's encoder runs while the arguments are evaluated, so bytes and error, both
// references, are already filled in here. If encoding failed, nothing is written.
void writeOrThrow(const std::string& path, const std::vector<uint8_t>& bytes, bool encoded, std::string& error) {
  if (!encoded || !writeFileBytes(path, bytes, error)) throw std::runtime_error(path + ": " + error);
}

}  // namespace

void savePng(const Canvas& canvas, const std::string& path) {
  std::vector<uint8_t> png;
  std::string error;
  writeOrThrow(path, png, encodePng(imageOf(canvas), png, error), error);
}

void saveJpeg(const Canvas& canvas, const std::string& path, int quality) {
  std::vector<uint8_t> jpeg;
  std::string error;
  writeOrThrow(path, jpeg, encodeJpeg(imageOf(canvas), quality, jpeg, error), error);
}

}  // namespace tarnwick
