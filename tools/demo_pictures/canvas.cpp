#include "canvas.h"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

Colour mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

Canvas::Canvas(int w, int h, Colour fill) : width(w), height(h), rgb(size_t(w) * h * 3) {
  fillRect(0, 0, w, h, fill);
}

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

void Canvas::verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom) {
  for (int j = 0; j < h; ++j) fillRect(x, y + j, w, 1, mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0));
}

void Canvas::fillCircle(double cx, double cy, double radius, Colour c) {
  for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
    for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
      // Edge pixels are blended by how far inside the circle their centre lies.
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
      if (coverage > 0) blend(x, y, c, coverage);
    }
}

void Canvas::line(int x0, int y0, int x1, int y1, Colour c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * error;
    if (e2 >= dy) error += dy, x0 += sx;
    if (e2 <= dx) error += dx, y0 += sy;
  }
}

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
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("can't open font " + path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  int n;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  gzclose(file);
  auto word = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
  };
  size_t offset = 0;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04 && bytes[3] == 16)
    offset = 4;
  else if (bytes.size() >= 32 && word(0) == 0x864ab572u && word(24) == 16 && word(28) == 8 && word(20) == 16)
    offset = word(8);
  else
    throw std::runtime_error(path + " is not an 8x16 PSF font");
  if (bytes.size() < offset + 4096) throw std::runtime_error(path + " holds fewer than 256 glyphs");
  return {std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + 4096)};
}

void drawString(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text, int scale,
                Colour colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = &font.glyphs[size_t(uint8_t(text[i])) * 16];
    for (int row = 0; row < 16; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph[row] & (0x80 >> bit))
          canvas.fillRect(x + int(i) * 8 * scale + bit * scale, y + row * scale, scale, scale, colour);
  }
}

void drawShadowedString(Canvas& canvas, const GlyphFont& font, int x, int y, const std::string& text,
                        int scale, Colour colour) {
  drawString(canvas, font, x + scale, y + scale, text, scale, {0, 0, 0});
  drawString(canvas, font, x, y, text, scale, colour);
}

int stringWidth(const std::string& text, int scale) { return int(text.size()) * 8 * scale; }

void savePng(const Canvas& canvas, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("can't create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("can't write " + path);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, canvas.width, canvas.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&canvas.rgb[size_t(y) * canvas.width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void saveJpeg(const Canvas& canvas, const std::string& path, int quality) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("can't create " + path);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(canvas.width);
  cinfo.image_height = JDIMENSION(canvas.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&canvas.rgb[size_t(cinfo.next_scanline) * canvas.width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}
