#pragma once
#include "platform/machine.h"

namespace tarnwick {
// Where the page (PageWidth x PageHeight) goes in the window, and how window motion becomes page
// units.

struct PageRect {
  int x, y, w, h;
};

// The page's place in an output of `outputWidth` x `outputHeight` pixels: centred, aspect kept,
// the rest black. An integer multiple of the page unless `smooth`, which fills the output as far
// as the aspect allows. An output smaller than the page gets the page shrunk to fit.
PageRect placePage(int outputWidth, int outputHeight, bool smooth);

// The window's first scale: the largest multiple of the page that fits into the desktop's usable
// area (at least 1), or `requested` (when it is 1 or more) if that is smaller.
int initialWindowScale(int requested, int usableWidth, int usableHeight);

// Relative host motion in window coordinates becomes page units; the fractions are kept, so a
// slow hand on a large window still moves the pointer.
struct PageMotion {
  double pendingX = 0, pendingY = 0;
};
struct PageStep {
  int dx, dy;
};
// `pageUnitsPerPoint`: page units per window coordinate (see pageUnitsPerPoint).
PageStep scaleMotion(PageMotion& motion, int dx, int dy, double pageUnitsPerPoint);
// Window coordinates are points; the output may have more pixels (high DPI).
double pageUnitsPerPoint(const PageRect& page, int windowWidth, int outputWidth);

}  // namespace tarnwick
