// Draws the demo issue's pictures and intro into a folder, as upright PNG and JPEG files that
// `tkmtool pack` stores the way the viewer reads them.
//   demo_pictures OUTDIR [FONT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "platform/machine.h"

namespace tarnwick {

namespace {

constexpr Colour White{255, 255, 255}, Black{0, 0, 0}, Key{0, 255, 0};
constexpr Colour Gold{255, 214, 90}, Ink{18, 16, 44}, Sky{40, 28, 92}, Dusk{196, 72, 96};
constexpr Colour Teal{40, 190, 170}, Steel{150, 160, 190}, Grey{90, 96, 120};

const GlyphFont* TheFont = nullptr;

void text(Canvas& c, int x, int y, const std::string& s, int scale, Colour colour, bool shadow = true) {
  if (shadow)
    drawShadowedString(c, *TheFont, x, y, s, scale, colour);
  else
    drawString(c, *TheFont, x, y, s, scale, colour);
}

void centredText(Canvas& c, int cx, int y, const std::string& s, int scale, Colour colour) {
  text(c, cx - stringWidth(s, scale) / 2, y, s, scale, colour);
}

// A fixed pseudo-random sequence, so every build draws the same pictures.
uint32_t Seed = 20261220;
double random01() {
  Seed = Seed * 1664525u + 1013904223u;
  return (Seed >> 8) / double(1 << 24);
}

void starfield(Canvas& c, int count, int maxY) {
  for (int i = 0; i < count; ++i) {
    int x = int(random01() * c.width), y = int(random01() * maxY);
    c.blend(x, y, White, 0.3 + 0.7 * random01());
  }
}

// The magazine's name in chrome capitals with a dark shadow `shadowX`, `shadowY` pixels away.
void masthead(Canvas& c, int x, int y, int scaleX, int scaleY, int shadowX, int shadowY) {
  drawCapitals(c, *TheFont, x + shadowX, y + shadowY, "TARNWICK", scaleX, scaleY, {60, 16, 40}, {30, 8, 24});
  drawCapitals(c, *TheFont, x, y, "TARNWICK", scaleX, scaleY, {255, 244, 190}, {236, 120, 36});
}
int mastheadWidth(int scaleX) { return stringWidth("TARNWICK", scaleX); }

// --- The main menu: background (picture 9) and the four highlight sprites (pictures 1 to 4) ---

struct MenuEntry {
  const char* label;
  int top, bottom, left, right;  // the entry's mouse rectangle, bounds inclusive
  int sprite, spriteX, spriteY, spriteWidth, spriteHeight;
};
const MenuEntry MenuEntries[4] = {
    {"ARTICLES", 100, 139, 211, 414, 1, 192, 75, 240, 72},
    {"TUTORIALS", 151, 189, 171, 449, 3, 163, 122, 296, 72},
    {"TECHNIQUES", 196, 235, 191, 439, 2, 173, 174, 276, 68},
    {"ABOUT", 245, 284, 216, 411, 4, 201, 211, 220, 80},
};

void landscape(Canvas& c, int horizon) {
  c.verticalGradient(0, 0, c.width, horizon, Ink, Dusk);
  starfield(c, c.width * horizon / 400, horizon * 2 / 3);
  c.fillCircle(c.width * 0.72, horizon - 10, c.width * 0.07, Gold);
  // Two ranges of hills, the far one lighter.
  for (int x = 0; x < c.width; ++x) {
    double far = horizon - 18 - 14 * std::sin(x * 0.021) - 8 * std::sin(x * 0.057 + 1);
    double near = horizon + 6 - 10 * std::sin(x * 0.013 + 2) - 5 * std::sin(x * 0.09);
    for (int y = int(far); y < c.height; ++y) c.set(x, y, mix({70, 40, 110}, Ink, (y - far) / 60));
    for (int y = int(near); y < c.height; ++y) c.set(x, y, mix({30, 22, 60}, {8, 6, 20}, (y - near) / 80));
  }
}

void perspectiveGrid(Canvas& c, int horizon, Colour colour) {
  for (int k = 1; k < 14; ++k) {
    int y = horizon + int((c.height - horizon) * std::pow(k / 13.0, 2.2));
    for (int x = 0; x < c.width; ++x) c.blend(x, y, colour, 0.55);
  }
  for (int k = -12; k <= 12; ++k) c.line(c.width / 2 + k * 8, horizon, c.width / 2 + k * 90, c.height - 1, colour);
}

// The reader shows picture 9 at quarter brightness around and behind its text. Rows 60 to 79 are
// the only rows that the header strip covers in both text bands (the full band's strip stands on
// rows 0-79, the shrinked band's on rows 60-139), so the menu's lettering other than the entries
// lives there, and the dimmed copy shows scenery instead of a second masthead or a hint line.
constexpr int NameplateTop = 60;

void crescentMoon(Canvas& c, double cx, double cy, double radius) {
  for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
    for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
      double lit = std::clamp(radius - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5, 0.0, 1.0);
      double shade = std::clamp(
          radius * 0.86 - std::hypot(x + 0.5 - cx - radius * 0.45, y + 0.5 - cy + radius * 0.2) + 0.5, 0.0, 1.0);
      if (lit * (1 - shade) > 0) c.blend(x, y, {250, 238, 200}, lit * (1 - shade));
    }
}

// The reader dims picture 9 to a quarter: each channel divided by 4 and then cut to 5 bits (red,
// blue) or 6 bits (green), so its dimmed pixel keeps only red >> 5, green >> 4, blue >> 5. A colour
// moved within those steps dims to the same pixel as before.
Colour topOfDimmedStep(Colour c) { return {uint8_t(c.r | 31), uint8_t(c.g | 15), uint8_t(c.b | 31)}; }
Colour bottomOfDimmedStep(Colour c) { return {uint8_t(c.r & ~31), uint8_t(c.g & ~15), uint8_t(c.b & ~31)}; }

// Letters that read at full brightness and vanish once dimmed: each letter pixel lifted to the top
// of its dimmed step, a two-pixel rim around the letters lowered to the bottom of its step. The
// dimmed copy behind the reader's text and inside the list window is the scenery alone.
void dimmedAwayText(Canvas& c, int x, int y, const std::string& s, int scale) {
  constexpr int Rim = 2;
  Canvas mask(stringWidth(s, scale) + 2 * Rim, 16 * scale + 2 * Rim);
  drawString(mask, *TheFont, Rim, Rim, s, scale, White);
  auto inside = [&mask](int i, int j) {
    return i >= 0 && j >= 0 && i < mask.width && j < mask.height && mask.at(i, j).r;
  };
  for (int j = 0; j < mask.height; ++j)
    for (int i = 0; i < mask.width; ++i) {
      int px = x + i - Rim, py = y + j - Rim;
      if (px < 0 || py < 0 || px >= c.width || py >= c.height) continue;
      bool rim = false;
      for (int dj = -Rim; dj <= Rim; ++dj)
        for (int di = -Rim; di <= Rim; ++di) rim = rim || inside(i + di, j + dj);
      if (inside(i, j))
        c.set(px, py, topOfDimmedStep(c.at(px, py)));
      else if (rim)
        c.set(px, py, bottomOfDimmedStep(c.at(px, py)));
    }
}

void nameplate(Canvas& c) {
  const std::string issue = "ISSUE #02", hint = "ESC LEAVES";
  int x = 320 - mastheadWidth(3) / 2, hintX = 616 - stringWidth(hint, 1);
  masthead(c, x, NameplateTop, 3, 2, 3, 0);  // no room for a shadow below
  text(c, 24, NameplateTop + 2, issue, 1, Gold);
  text(c, hintX, NameplateTop + 2, hint, 1, Steel);
  // Rules from the side texts to the name.
  for (int i = 24 + stringWidth(issue, 1) + 12; i < x - 14; ++i) c.blend(i, NameplateTop + 10, Gold, 0.7);
  for (int i = x + mastheadWidth(3) + 14; i < hintX - 12; ++i) c.blend(i, NameplateTop + 10, Gold, 0.7);
}

Canvas drawMenu(int highlighted) {
  Seed = 9;  // the same stars behind every sprite as behind the background
  Canvas c(PageWidth, PageHeight);
  landscape(c, 330);
  crescentMoon(c, 92, 30, 19);
  perspectiveGrid(c, 330, {90, 50, 140});
  nameplate(c);
  for (int i = 0; i < 4; ++i) {
    const MenuEntry& e = MenuEntries[i];
    int w = e.right - e.left + 1, h = e.bottom - e.top + 1;
    int labelX = (e.left + e.right) / 2 - stringWidth(e.label, 2) / 2, labelY = (e.top + e.bottom) / 2 - 16;
    if (i == highlighted) {
      // Only the lit entry has a box, and only the sprite shows it: the unlit entries vanish when dimmed.
      for (int y = e.top; y <= e.bottom; ++y)
        for (int x = e.left; x <= e.right; ++x) c.blend(x, y, {120, 60, 20}, 0.75);
      c.frameRect(e.left, e.top, w, h, Gold);
      for (int g = 1; g <= 3; ++g) c.frameRect(e.left - g, e.top - g, w + 2 * g, h + 2 * g, mix(Gold, Black, g / 4.0));
      text(c, labelX, labelY, e.label, 2, Gold);
    } else {
      dimmedAwayText(c, labelX, labelY, e.label, 2);
    }
  }
  return c;
}

// --- Reader frame strips, pointer and intro ---

// Opaque on all its rows: its first and last 20 rows hide the menu's nameplate in either band.
Canvas headerStrip() {
  Canvas c(PageWidth, 80);
  c.verticalGradient(0, 0, PageWidth, 72, {30, 20, 70}, {70, 30, 90});
  c.fillRect(0, 72, PageWidth, 1, Gold);
  c.verticalGradient(0, 73, PageWidth, 7, {36, 16, 50}, {10, 6, 16});
  masthead(c, 16, 18, 3, 3, 3, 3);
  const std::string issue = "ISSUE #02", reader = "THE ARTICLE READER";
  int right = 624 - stringWidth(reader, 1);
  drawCapitals(c, *TheFont, right + 2, 20, issue, 2, 2, {20, 10, 40}, {20, 10, 40});
  drawCapitals(c, *TheFont, right, 18, issue, 2, 2, {220, 226, 250}, {140, 150, 190});
  text(c, right, 44, reader, 1, Gold, false);
  return c;
}

Canvas footerStrip() {
  Canvas c(PageWidth, 20, Key);
  c.verticalGradient(0, 2, PageWidth, 18, {70, 30, 90}, {30, 20, 70});
  for (int x = 0; x < PageWidth; ++x) c.set(x, 2, Gold);
  text(c, 8, 3, "UP/DOWN SCROLL  PGUP/PGDN PAGE  S OPTIONS  F2 SAVE  ESC BACK", 1, Steel, false);
  return c;
}

Canvas pointer() {
  Canvas c(16, 20, Key);
  // An arrow with its hot spot at the upper left pixel.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x <= y * 2 / 3 && x < 11; ++x) c.set(x, y, White);
  for (int y = 11; y < 19; ++y)
    for (int x = 4 + (y - 11) / 2; x < 7 + (y - 11) / 2; ++x) c.set(x, y, White);
  for (int y = 0; y < 20; ++y)  // outline: every key pixel next to the arrow turns black
    for (int x = 0; x < 15; ++x) {
      Colour p = c.at(x, y);
      if (p.r == Key.r && p.g == Key.g && p.b == Key.b) {
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < 16 && ny < 20 && c.at(nx, ny).r == 255) edge = true;
          }
        if (edge) c.set(x, y, Black);
      }
    }
  return c;
}

Canvas intro() {
  Canvas c(PageWidth, PageHeight);
  landscape(c, 300);
  perspectiveGrid(c, 300, {120, 60, 160});
  masthead(c, 320 - mastheadWidth(6) / 2, 72, 6, 6, 6, 6);
  centredText(c, 320, 170, "A DISK MAGAZINE", 2, Steel);
  centredText(c, 320, 206, "ISSUE #02", 2, White);
  // The progress lines are drawn at row 408: keep a quiet band for them.
  for (int y = 396; y < 430; ++y)
    for (int x = 0; x < PageWidth; ++x) c.blend(x, y, Black, 0.7);
  return c;
}

// --- Illustrations ---

Canvas badge() {
  Canvas c(64, 64, Ink);
  c.fillCircle(32, 32, 29, Gold);
  c.fillCircle(32, 32, 25, Sky);
  centredText(c, 32, 16, "#02", 1, Gold);
  centredText(c, 32, 34, "TKM", 1, White);
  return c;
}

Canvas sunset() {
  Canvas c(320, 160);
  landscape(c, 110);
  return c;
}

void keyCap(Canvas& c, int x, int y, int w, const std::string& label) {
  c.fillRect(x, y, w, 28, {60, 64, 90});
  c.frameRect(x, y, w, 28, Steel);
  c.fillRect(x + 1, y + 24, w - 2, 3, {30, 32, 50});
  text(c, x + (w - stringWidth(label, 1)) / 2, y + 5, label, 1, White, false);
}

Canvas keyboardDiagram() {
  Canvas c(352, 112, Ink);
  keyCap(c, 8, 8, 44, "ESC");
  keyCap(c, 60, 8, 36, "F2");
  keyCap(c, 100, 8, 36, "F3");
  keyCap(c, 8, 44, 36, "S");
  keyCap(c, 8, 76, 88, "ENTER");
  keyCap(c, 256, 8, 40, "PGUP");
  keyCap(c, 300, 8, 44, "PGDN");
  keyCap(c, 218, 44, 36, "\x18");
  keyCap(c, 178, 76, 36, "\x1b");
  keyCap(c, 218, 76, 36, "\x19");
  keyCap(c, 258, 76, 36, "\x1a");
  return c;
}

Canvas mouseZones() {
  Canvas c(256, 192, Ink);
  // The list screen at 2:5: hover above row 260 moves up, below 290 down, a click between opens.
  auto row = [](int screenRow) { return screenRow * 192 / PageHeight; };
  c.fillRect(0, 0, 256, row(260), {70, 40, 90});
  c.fillRect(0, row(291), 256, 192 - row(291), {40, 70, 90});
  c.fillRect(0, row(260), 256, row(291) - row(260), {120, 90, 30});
  c.frameRect(0, 0, 256, 192, Steel);
  centredText(c, 128, 30, "HOVER: UP", 1, White);
  centredText(c, 128, row(262), "CLICK: OPEN", 1, White);
  centredText(c, 128, 150, "HOVER: DOWN", 1, White);
  return c;
}

Canvas archiveDiagram() {
  Canvas c(480, 128, Ink);
  struct Block {
    const char* name;
    int width;
    Colour colour;
  };
  const Block blocks[] = {{"HDR", 40, Dusk},
                          {"FONT", 56, Teal},
                          {"INTRO", 64, Gold},
                          {"ARTICLES", 88, Steel},
                          {"INDEX", 56, {120, 200, 90}},
                          {"PICTURES", 96, {200, 120, 60}},
                          {"TEXTS", 64, {150, 90, 200}}};
  int x = 8;
  for (const Block& b : blocks) {
    c.fillRect(x, 40, b.width - 4, 48, b.colour);
    text(c, x + 3, 56, b.name, 1, Black, false);
    x += b.width;
  }
  text(c, 8, 8, "TKM02.DAT: 56-BYTE HEADER, THEN BLOCKS", 1, White);
  text(c, 8, 100, "OFFSETS COUNT FROM THE END OF THE HEADER", 1, Steel);
  return c;
}

Canvas codecDiagram() {
  Canvas c(400, 144, Ink);
  text(c, 8, 6, "WINDOW OF 21,903 BYTES", 1, White);
  for (int i = 0; i < 40; ++i) c.fillRect(8 + i * 9, 28, 8, 20, i >= 30 ? Gold : mix(Sky, Teal, i / 40.0));
  c.line(8 + 12 * 9, 50, 8 + 30 * 9, 50, Gold);
  text(c, 8, 56, "COPY: LENGTH 3..64, DISTANCE CLASS 0..5", 1, Steel);
  // A small code tree.
  int nodes[7][2] = {{200, 84}, {140, 104}, {260, 104}, {110, 126}, {170, 126}, {230, 126}, {290, 126}};
  for (int i = 1; i < 7; ++i) c.line(nodes[(i - 1) / 2][0], nodes[(i - 1) / 2][1], nodes[i][0], nodes[i][1], Steel);
  for (auto& n : nodes) c.fillCircle(n[0], n[1], 6, Gold);
  return c;
}

// The fifteen colour letters of the article markup, as the reader shows them.
Canvas colourChart() {
  Canvas c(480, 48, Black);
  struct Swatch {
    char letter;
    Colour colour;
  };
  const Swatch swatches[] = {{'B', {0, 0, 255}},   {'C', {0, 255, 255}},   {'D', {192, 192, 192}}, {'G', {0, 255, 0}},
                             {'N', {136, 220, 8}}, {'R', {255, 0, 0}},     {'W', {255, 255, 255}}, {'Y', {255, 255, 0}},
                             {'b', {0, 0, 128}},   {'c', {64, 128, 128}},  {'d', {128, 128, 128}}, {'g', {0, 128, 0}},
                             {'r', {128, 0, 0}},   {'w', {255, 255, 255}}, {'y', {128, 128, 0}}};
  for (int i = 0; i < 15; ++i) {
    // Pure green is the colour key of keyed blits; a picture copy shows it as it is, so it may stay.
    c.fillRect(4 + i * 32, 4, 28, 24, swatches[i].colour);
    text(c, 14 + i * 32, 30, std::string(1, swatches[i].letter), 1, White, false);
  }
  return c;
}

Canvas rgb565Layout() {
  Canvas c(384, 64, Ink);
  for (int bit = 15; bit >= 0; --bit) {
    Colour colour = bit >= 11 ? Colour{220, 60, 60} : bit >= 5 ? Colour{60, 200, 80} : Colour{70, 110, 230};
    int x = 8 + (15 - bit) * 23;
    c.fillRect(x, 8, 21, 28, colour);
    text(c, x + 3 - (bit >= 10 ? 4 : 0), 14, std::to_string(bit), 1, White, false);
  }
  text(c, 8, 42, "RED 5 BITS  GREEN 6 BITS  BLUE 5 BITS", 1, Steel);
  return c;
}

Canvas plasma() {
  Canvas c(256, 128);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      double v = std::sin(x * 0.06) + std::sin(y * 0.08) + std::sin((x + y) * 0.04) +
                 std::sin(std::hypot(x - 128, y - 64) * 0.09);
      c.set(x, y,
            {uint8_t(128 + 127 * std::sin(v * 1.6)), uint8_t(128 + 127 * std::sin(v * 1.6 + 2.1)),
             uint8_t(128 + 127 * std::sin(v * 1.6 + 4.2))});
    }
  return c;
}

Canvas particleRain() {
  Canvas c(256, 128);
  c.verticalGradient(0, 0, 256, 128, Ink, Sky);
  for (int i = 0; i < 300; ++i) {
    int x = int(random01() * 256), y = int(random01() * 128), g = 200 + int(random01() * 32);
    int length = 1 + int(random01() * 4);
    for (int k = 0; k < length; ++k) c.set(x - k / 2, y + k, {uint8_t(g), uint8_t(g), uint8_t(g)});
  }
  return c;
}

Canvas firePalette() {
  Canvas c(512, 32);
  for (int i = 0; i < 128; ++i) {
    int ramp = i / 32, step = i % 32, b = step ? 4 * step - 1 : 0;
    Colour colour = step == 0   ? Black
                    : ramp == 0 ? Colour{uint8_t(b), 0, 0}
                    : ramp == 1 ? Colour{128, uint8_t(b), 0}
                    : ramp == 2 ? Colour{128, 128, uint8_t(b)}
                                : Colour{128, 128, 128};
    c.fillRect(i * 4, 0, 4, 32, colour);
  }
  return c;
}

Canvas pageFlip() {
  Canvas c(384, 128, Ink);
  for (int page = 0; page < 2; ++page) {
    int x = 16 + page * 184;
    c.fillRect(x, 24, 168, 80, page ? Colour{60, 40, 90} : Colour{40, 80, 90});
    c.frameRect(x, 24, 168, 80, page ? Gold : Steel);
    text(c, x + 8, 32, page ? "PAGE 1: LINE 512" : "PAGE 0: LINE 0", 1, White, false);
    text(c, x + 8, 80, page ? "SHOWN" : "DRAWN", 1, page ? Gold : Steel, false);
  }
  text(c, 16, 4, "DRAW THE HIDDEN PAGE, FLIP AT THE RETRACE", 1, White);
  return c;
}

Canvas sphere() {
  Canvas c(192, 192, Ink);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) {
      double nx = (x - 96) / 80.0, ny = (y - 96) / 80.0, r2 = nx * nx + ny * ny;
      if (r2 > 1) continue;
      double nz = std::sqrt(1 - r2);
      double light = std::max(0.0, -0.5 * nx - 0.6 * ny + 0.62 * nz);
      bool check = (int(std::floor(std::atan2(ny, nx) * 4)) + int(std::floor(nz * 6))) % 2 == 0;
      Colour base = check ? Dusk : Gold;
      c.set(x, y, mix(Black, base, 0.15 + 0.85 * light));
    }
  return c;
}

Canvas stars() {
  Canvas c(320, 128, Black);
  for (int i = 0; i < 600; ++i) {
    double z = random01();
    int x = int(random01() * 320), y = int(random01() * 128);
    c.blend(x, y, White, 0.2 + 0.8 * z);
    if (z > 0.93) c.fillCircle(x, y, 1.4, White);
  }
  return c;
}

Canvas trackerPattern() {
  Canvas c(320, 160, {10, 10, 30});
  const char* notes[] = {"C-4", "---", "E-4", "---", "G-4", "---", "C-5", "---", "G-4"};
  for (int row = 0; row < 9; ++row) {
    text(c, 8, 8 + row * 16, (row < 10 ? "0" : "") + std::to_string(row), 1, Grey, false);
    for (int channel = 0; channel < 4; ++channel)
      text(c, 40 + channel * 70, 8 + row * 16, notes[(row + channel * 2) % 9], 1, channel % 2 ? Teal : Gold, false);
  }
  return c;
}

Canvas checkerboard() {
  Canvas c(320, 128);
  c.verticalGradient(0, 0, 320, 40, Ink, Sky);
  for (int y = 40; y < 128; ++y) {
    double z = 600.0 / (y - 36);
    for (int x = 0; x < 320; ++x) {
      double u = (x - 160) * z / 300;
      bool check = (int(std::floor(u)) + int(std::floor(z))) % 2 == 0;
      c.set(x, y, mix(check ? Gold : Dusk, Ink, std::min(1.0, z / 40)));
    }
  }
  return c;
}

Canvas spiral() {
  Canvas c(160, 160, Black);
  for (double t = 0; t < 60; t += 0.01) {
    double r = t * 1.25;
    c.fillCircle(80 + r * std::cos(t), 80 + r * std::sin(t), 1.6, mix(Gold, Dusk, t / 60));
  }
  return c;
}

Canvas lcgScatter() {
  Canvas c(256, 256, Ink);
  uint32_t state = 1;
  for (int i = 0; i < 4000; ++i) {
    state = state * 1103515245u + 12345u;
    int a = (state >> 16) & 255;
    state = state * 1103515245u + 12345u;
    int b = (state >> 16) & 255;
    c.set(a, b, Gold);
  }
  return c;
}

Canvas lineFan() {
  Canvas c(256, 160, Ink);
  for (int k = 0; k <= 16; ++k) c.line(8, 152, 8 + k * 15, 8, mix(Teal, Gold, k / 16.0));
  for (int k = 0; k <= 10; ++k) c.line(8, 152, 248, 152 - k * 14, mix(Dusk, Gold, k / 10.0));
  return c;
}

Canvas mandelbrot() {
  Canvas c(320, 192);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 320; ++x) {
      double cr = -2.2 + x * 3.0 / 320, ci = -1.0 + y * 2.0 / 192, zr = 0, zi = 0;
      int n = 0;
      while (n < 64 && zr * zr + zi * zi < 4) {
        double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
        ++n;
      }
      c.set(x, y, n == 64 ? Black : mix(Ink, mix(Dusk, Gold, n / 64.0), std::sqrt(n / 64.0) * 1.4));
    }
  return c;
}

Canvas huffmanTree() {
  Canvas c(320, 160, Ink);
  struct Node {
    int x, y, parent;
    const char* label;
  };
  const Node nodes[] = {{160, 16, -1, ""}, {80, 60, 0, ""},   {240, 60, 0, "E"}, {40, 104, 1, "T"},
                        {120, 104, 1, ""}, {96, 144, 4, "A"}, {144, 144, 4, "O"}};
  for (const Node& n : nodes)
    if (n.parent >= 0) c.line(nodes[n.parent].x, nodes[n.parent].y, n.x, n.y, Steel);
  for (const Node& n : nodes) {
    c.fillCircle(n.x, n.y, 9, *n.label ? Gold : Teal);
    if (*n.label) text(c, n.x - 3, n.y - 8, n.label, 1, Black, false);
  }
  text(c, 200, 110, "0 = LEFT", 1, Steel);
  text(c, 200, 128, "1 = RIGHT", 1, Steel);
  return c;
}

// The stone hearth of the fire article. The reader burns its fire on columns 400-559 and on the
// article's pixel rows 600-698, over the pictures; placed at x 376, y 568 this picture's opening
// (columns 24-183, rows 33-131, row r standing on article row 567 + r) is exactly that rectangle.
Canvas hearth() {
  constexpr int Width = 208, Height = 156, Left = 24, Top = 33, OpeningWidth = 160, OpeningHeight = 99;
  Canvas c(Width, Height, {24, 20, 22});
  // Stones in courses of 12 rows, every other course shifted by half a stone.
  for (int course = 0; course * 12 < Height; ++course)
    for (int stone = -1; stone * 28 < Width; ++stone) {
      int x = stone * 28 + (course % 2 ? 14 : 0), y = course * 12;
      double tone = 0.75 + 0.35 * random01();
      c.fillRect(x + 1, y + 1, 26, 10, mix({18, 16, 18}, {128, 112, 100}, tone * 0.8));
      c.fillRect(x + 1, y + 1, 26, 1, mix({128, 112, 100}, White, 0.15 * tone));
    }
  // The fire's light on the stones: warmer and brighter near the opening.
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      double dx = std::max({Left - x, x - (Left + OpeningWidth - 1), 0});
      double dy = std::max({Top - y, 0, y - (Top + OpeningHeight - 1)});
      double glow = std::exp(-std::hypot(dx, dy) / 22) * (0.35 + 0.4 * double(y) / Height);
      c.blend(x, y, {255, 120, 30}, glow * 0.55);
    }
  // The mantel beam across the top and the slab of the hearth floor.
  c.verticalGradient(0, 1, Width, 14, {110, 70, 40}, {50, 30, 18});
  c.fillRect(0, 15, Width, 2, {20, 12, 8});
  c.verticalGradient(0, Top + OpeningHeight + 2, Width, Height - Top - OpeningHeight - 2, {96, 84, 78}, {40, 34, 32});
  c.fillRect(Left - 3, Top - 3, OpeningWidth + 6, OpeningHeight + 5, {30, 16, 10});  // the sooty lintel and jambs
  // The opening: the reader's fire covers it, so this shows only where the picture is shown
  // without the fire (a web edition, say): logs on glowing embers.
  c.verticalGradient(Left, Top, OpeningWidth, OpeningHeight, Black, {48, 14, 6});
  for (int i = 0; i < 60; ++i)
    c.fillCircle(Left + 8 + random01() * (OpeningWidth - 16), Top + OpeningHeight - 4 - random01() * 8,
                 1 + random01() * 2, mix({160, 30, 8}, {255, 170, 60}, random01()));
  for (int log = 0; log < 2; ++log) {
    int x = Left + 24 + log * 58, y = Top + OpeningHeight - 18 + log * 3;
    c.fillRect(x, y, 64, 10, {70, 40, 24});
    c.fillRect(x, y, 64, 2, {110, 66, 40});
    c.fillCircle(x + 64, y + 5, 5, {150, 110, 70});
  }
  return c;
}

struct Output {
  std::string file;
  std::function<Canvas()> draw;
};

void write(const std::filesystem::path& folder, const Output& out) {
  Canvas canvas = out.draw();
  std::string path = (folder / out.file).string();
  if (path.ends_with(".png"))
    savePng(canvas, path);
  else
    saveJpeg(canvas, path, 92);
}

}  // namespace

}  // namespace tarnwick

using namespace tarnwick;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: demo_pictures OUTDIR [FONT.psf[.gz]]\n");
    return 2;
  }
  try {
    GlyphFont font = loadGlyphFont(argc == 3 ? argv[2] : "/usr/share/consolefonts/default8x16.psf.gz");
    TheFont = &font;
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder / "pictures");
    std::vector<Output> outputs = {
        {"intro.jpg", intro},
        {"pictures/00-badge.png", badge},
        {"pictures/05-sunset.jpg", sunset},
        {"pictures/06-pointer.png", pointer},
        {"pictures/07-keys.png", keyboardDiagram},
        {"pictures/08-mouse-zones.png", mouseZones},
        {"pictures/09-menu.png", [] { return drawMenu(-1); }},
        {"pictures/10-archive.png", archiveDiagram},
        {"pictures/11-codec.png", codecDiagram},
        {"pictures/12-colours.png", colourChart},
        {"pictures/13-rgb565.png", rgb565Layout},
        {"pictures/14-plasma.jpg", plasma},
        {"pictures/15-particles.jpg", particleRain},
        {"pictures/16-fire-palette.png", firePalette},
        {"pictures/17-page-flip.png", pageFlip},
        {"pictures/18-sphere.jpg", sphere},
        {"pictures/19-stars.jpg", stars},
        {"pictures/20-tracker.png", trackerPattern},
        {"pictures/21-checkerboard.jpg", checkerboard},
        {"pictures/22-spiral.jpg", spiral},
        {"pictures/23-lcg.png", lcgScatter},
        {"pictures/24-lines.png", lineFan},
        {"pictures/25-mandelbrot.jpg", mandelbrot},
        {"pictures/26-huffman.png", huffmanTree},
        {"pictures/27-footer.png", footerStrip},
        {"pictures/28-header.png", headerStrip},
        {"pictures/29-hearth.png", hearth},
    };
    // Each highlight sprite is the menu with its entry lit, cut so that sprite row r covers
    // screen line y + r - 1 (the sprite's first row is never drawn).
    for (const MenuEntry& e : MenuEntries) {
      std::string name = "pictures/0" + std::to_string(e.sprite) + "-highlight.png";
      outputs.push_back({name, [&e] {
                           int section = int(&e - MenuEntries);
                           return drawMenu(section).crop(e.spriteX, e.spriteY - 1, e.spriteWidth, e.spriteHeight);
                         }});
    }
    for (const Output& out : outputs) write(folder, out);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo_pictures: %s\n", error.what());
    return 1;
  }
  return 0;
}
