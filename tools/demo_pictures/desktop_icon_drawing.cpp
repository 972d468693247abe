#include "desktop_icon_drawing.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr int Master = DesktopIconMaster;
constexpr Colour Gold{255, 214, 90}, Ink{18, 16, 44}, Dusk{196, 72, 96}, Grid{90, 50, 140};

// How much of the pixel at x, y lies inside the rounded tile (its edge anti-aliased).
double tileCoverage(int x, int y) {
  constexpr double Margin = 8, Radius = 44;
  double lo = Margin + Radius, hi = Master - Margin - Radius;
  double dx = std::max({lo - (x + 0.5), 0.0, (x + 0.5) - hi});
  double dy = std::max({lo - (y + 0.5), 0.0, (y + 0.5) - hi});
  return std::clamp(Radius - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
}

Canvas drawTile(const GlyphFont& font) {
  Canvas c(Master, Master);
  const int horizon = 170;
  c.verticalGradient(0, 0, Master, horizon, Ink, Dusk);
  c.fillCircle(182, horizon - 6, 30, Gold);
  for (int x = 0; x < Master; ++x) {
    double hill = horizon + 2 - 6 * std::sin(x * 0.031 + 1.5) - 3 * std::sin(x * 0.11);
    for (int y = int(hill); y < Master; ++y) c.set(x, y, mix({48, 28, 84}, {8, 6, 20}, (y - hill) / 70));
  }
  // The grid lies on the ground below the hills' lowest point.
  const int ground = horizon + 12;
  for (int k = 0; k < 6; ++k) {
    int y = ground + int((Master - ground) * std::pow(k / 5.0, 1.8));
    for (int x = 0; x < Master; ++x) c.blend(x, y, Grid, 0.7);
  }
  for (int k = -6; k <= 6; ++k) c.line(Master / 2 + k * 6, ground, Master / 2 + k * 48, Master - 1, Grid);
  // The glyph 'T' of the font at eight times its size, a shadow below and to the right.
  drawShadowedString(c, font, Master / 2 - stringWidth("T", 8) / 2, 12, "T", 8, Gold);
  return c;
}

}  // namespace

std::vector<uint8_t> desktopIconPixels(const GlyphFont& font, int size) {
  const Canvas tile = drawTile(font);
  std::vector<uint8_t> rgba(size_t(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int x0 = x * Master / size, x1 = (x + 1) * Master / size;
      int y0 = y * Master / size, y1 = (y + 1) * Master / size;
      double r = 0, g = 0, b = 0, a = 0;
      for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
          double cover = tileCoverage(i, j);
          Colour p = tile.at(i, j);
          r += p.r * cover, g += p.g * cover, b += p.b * cover, a += cover;
        }
      uint8_t* out = &rgba[(size_t(y) * size + x) * 4];
      double area = double(x1 - x0) * (y1 - y0);
      if (a > 0)
        out[0] = uint8_t(std::lround(r / a)), out[1] = uint8_t(std::lround(g / a)),
        out[2] = uint8_t(std::lround(b / a));
      out[3] = uint8_t(std::lround(255 * a / area));
    }
  return rgba;
}

}  // namespace tarnwick
