#include "web_edition/html_style.h"

#include <cmath>
#include <cstdio>

#include "archive/content.h"
#include "display/display.h"
#include "reader/reader.h"
#include "web_edition/html_assets.h"
#include "web_edition/html_page.h"
#include "web_edition/html_stills.h"

namespace tarnwick {

namespace {

constexpr int LargestScale = 8;
// The reading look is the default where the frame would have to shrink below 1x: a window narrower
// than the frame, or a touch screen lower than it (a phone on its side; a desktop window made low or
// zoomed keeps the screen look and scrolls).
constexpr const char* SmallWindow = "(max-width: 639px), (max-height: 479px) and (pointer: coarse)";
constexpr double PaperContrast = 4.5;

struct Colour {
  double red, green, blue;  // 0 to 255
};

Colour widened(Rgb565 colour) {
  const WidenedRgb c = widenRgb565Pixel(colour);
  return {double(c.red), double(c.green), double(c.blue)};
}

std::string hex(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround(c.red)), int(std::lround(c.green)),
                int(std::lround(c.blue)));
  return text;
}

double luminance(Colour c) {
  auto linear = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// The colour darkened, its hue kept, until it stands out on white paper.
Colour onPaper(Colour c) {
  for (double f = 1; f > 0; f -= 0.02) {
    const Colour dark{c.red * f, c.green * f, c.blue * f};
    if (1.05 / (luminance(dark) + 0.05) >= PaperContrast) return dark;
  }
  return {0, 0, 0};
}

std::string colourRules() {
  std::string css;
  for (int c = 0; c < 256; ++c)
    css += ".c" + std::to_string(c) + " { color: " + hex(widened(ReaderState.ColourTable[c])) + "; }\n";
  const std::string normal = hex(widened(ListNormalColour)), lit = hex(widened(ListHighlightColour));
  css += ".list li a, .doc .section { color: " + normal + "; }\n";
  css += ".list li a.selected, .list li a:hover, .list li a:focus, .doc h1, .doc h2 { color: " + lit + "; }\n";
  css += ".list ol:has(a:hover) a.selected:not(:hover) { color: " + normal + "; }\n";  // one lit row
  return css;
}

std::string paperColourRules() {
  std::string css = "@media print {\n";
  for (int c = 0; c < 256; ++c)
    css += ".c" + std::to_string(c) + " { color: " + hex(onPaper(widened(ReaderState.ColourTable[c]))) + "; }\n";
  return css + ".list li a, .list li a.selected, .doc .section, .doc h1 { color: #000; }\n}\n";
}

std::string scaleRules() {
  std::string css;
  for (int s = 2; s <= LargestScale; ++s)
    css += "@media (min-width: " + std::to_string(PageWidth * s) +
           "px) and (min-height: " + std::to_string(PageHeight * s) + "px) { :root { --scale: " + std::to_string(s) +
           "; } }\n";
  return css;
}

// Each strip over the darkened background, fixed to the window as the page's background is, so
// that text moving under it is covered. A strip is drawn when it is a whole-width one, as the
// reader's background takes it.
std::string pictureRules(const StylePictures& pictures) {
  const std::string background = "url(clean.png) fixed center top repeat-y";
  std::string css =
      ".page header { background: " +
      (pictures.headerStrip ? "url(" + pictureFile(HeaderStripPicture) + ") 0 0 no-repeat padding-box, " : "") +
      background + "; }\n";
  css += ".page footer { background: " +
         (pictures.footerStrip ? "url(" + pictureFile(FooterStripPicture) + ") 0 0 no-repeat, " : "") + background +
         "; }\n";
  css += ".menu { background: url(" + menuStillFile(NoSection) + "); }\n.list { background: url(" +
         std::string(ListStillFile) + "); }\n";
  if (pictures.pointer) css += "body { cursor: url(" + pictureFile(PointerPicture) + ") 0 0, auto; }\n";
  return css;
}

// Without the font, a common monospaced one narrowed so that 80 columns fit the 631 pixels.
constexpr const char* FallbackFont =
    "@font-face { font-family: \"Tarnwick Fallback\"; src: local(\"DejaVu Sans Mono\"), local(\"Liberation Mono\"), "
    "local(\"Noto Sans Mono\"), local(\"Courier New\"), local(\"Menlo\"), local(\"Consolas\"); size-adjust: 80%; }\n";

}  // namespace

std::string editionStyleSheet(const std::string& fontBase64, const StylePictures& pictures) {
  std::string css = "@font-face { font-family: \"Tarnwick Issue\"; src: url(data:font/ttf;base64," + fontBase64 +
                    ") format(\"truetype\"); }\n" + FallbackFont + ScreenLookStyle + colourRules() +
                    pictureRules(pictures) + scaleRules();
  css += "@media " + std::string(SmallWindow) + " {\n:root { --small-window: 1; }\nhtml:not(.screen-look) {" +
         ReadingLookStyle + "}\n}\n";
  css += "html.reading-look {" + std::string(ReadingLookStyle) + "}\n";
  css += "@media print {\nhtml {" + std::string(ReadingLookStyle) + PrintStyle + "}\n}\n";
  return css + paperColourRules();
}

}  // namespace tarnwick
