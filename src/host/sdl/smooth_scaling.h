#pragma once
// Smooth (bilinear) scaling of the page to any size, for the window surface: each output pixel
// mixes the four page pixels around its centre, as a graphics card's linear filter does. The
// page is widened once; each page row is then stretched across once, and each output row mixes
// the two stretched rows around it, in 16-bit lanes of SSE2 (and AVX2 where the processor has it).
#include <cstdint>
#include <vector>

namespace tarnwick {

struct SmoothScaler {
  int width = 0, height = 0;          // the output size the tables are for
  int pageWidth = 0, pageHeight = 0;  // and the page's
  std::vector<int32_t> columns;       // per output column: the left page column
  std::vector<uint16_t> across;       // per output column: the right column's weight, 0..256
  std::vector<uint16_t> acrossLanes;  // the same as 8 lanes per column: 4 x (256 - w), 4 x w
  std::vector<int32_t> rows;          // per output row: the upper page row
  std::vector<uint16_t> down;         // per output row: the lower row's weight
  std::vector<uint32_t> wide;         // the page at 32 bits
  std::vector<uint16_t> lanes;        // a page row spread into 16-bit lanes, a channel each
  std::vector<uint32_t> stretched[2];
  int stretchedRow[2] = {-1, -1};  // which page row each stretched row holds
};

// Scales a `pageWidth` x `pageHeight` (at least 2 x 2) RGB565 page into `width` x `height` pixels of `target`
// (rows `pitch` bytes apart) in `format`, one of isWidenableFormat's.
void smoothScaleRgb565(SmoothScaler& scaler, const uint16_t* page, int pageWidth, int pageHeight, uint32_t format,
                       uint8_t* target, int pitch, int width, int height);

}  // namespace tarnwick
