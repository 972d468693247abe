/*
 * Works out the page's rectangle and the window's scale in whole pixels, and turns mouse motion
 * into page units. The rectangle from placePage feeds pageUnitsPerPoint, whose factor scaleMotion
 * then applies. Only the caller's PageMotion carries state from one call to the next.
 */
#include "host/sdl/window_scaling.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// The largest 4:3 rectangle inside the output.
PageRect fitPage(int outputWidth, int outputHeight) {
  int w = outputWidth;
  int h = w * PageHeight / PageWidth;
  // For a 640x480 page in 1000x600, full width would need 750 rows, so the height rules: 800x600
  // at (100, 0).
  if (h > outputHeight) {
    h = outputHeight;
    w = h * PageWidth / PageHeight;
  }
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

}  // namespace

PageRect placePage(int outputWidth, int outputHeight, bool smooth) {
  outputWidth = std::max(outputWidth, 1);
  outputHeight = std::max(outputHeight, 1);
  const int scale = std::min(outputWidth / PageWidth, outputHeight / PageHeight);
  if (smooth || scale < 1) return fitPage(outputWidth, outputHeight);
  const int w = PageWidth * scale;
  const int h = PageHeight * scale;
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

int initialWindowScale(int requested, int usableWidth, int usableHeight) {
  const int fits = std::max(1, std::min(usableWidth / PageWidth, usableHeight / PageHeight));
  return requested >= 1 ? std::min(requested, fits) : fits;
}

double pageUnitsPerPoint(const PageRect& page, int windowWidth, int outputWidth) {
  if (page.w <= 0 || windowWidth <= 0) return 1.0;
  const double pixelsPerPoint = double(outputWidth) / windowWidth;
  return pixelsPerPoint * PageWidth / page.w;
}

PageStep scaleMotion(PageMotion& motion, int dx, int dy, double unitsPerPoint) {
  motion.pendingX += dx * unitsPerPoint;
  motion.pendingY += dy * unitsPerPoint;
  // Truncating toward zero treats both directions alike. At 0.4 units per point, three single
  // steps add up to 1.2: the third moves by 1 and about 0.2 stays pending.
  const double stepX = std::trunc(motion.pendingX);
  const double stepY = std::trunc(motion.pendingY);
  motion.pendingX -= stepX;
  motion.pendingY -= stepY;
  return {int(stepX), int(stepY)};
}

}  // namespace tarnwick
