#include "host/smooth_scaling.h"

#include <algorithm>
#include <cmath>

#include "host/pixel_widening.h"

#if defined(__GNUC__) && defined(__SSE2__)
#include <emmintrin.h>
#define TARNWICK_SSE2 1
#endif

namespace {

constexpr int WeightOne = 256;

// For each of `outputs` positions: the first of the two page positions around its centre, and the
// weight of the second. Centres map onto centres; the edges repeat the outermost pixels.
void weightsFor(int inputs, int outputs, std::vector<int32_t>& first, std::vector<uint16_t>& second) {
  first.resize(size_t(outputs));
  second.resize(size_t(outputs));
  const double step = double(inputs) / outputs;
  for (int i = 0; i < outputs; ++i) {
    const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(inputs - 1));
    const int low = std::min(int(at), std::max(inputs - 2, 0));
    first[size_t(i)] = low;
    second[size_t(i)] = uint16_t(std::lround((at - low) * WeightOne));
  }
}

uint32_t mixPlain(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = WeightOne - weight;
  const uint32_t evenBytes = ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8 & 0x00FF00FF;
  const uint32_t oddBytes = (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
  return evenBytes | oddBytes;
}

// One page row stretched across: each output pixel mixes its two page pixels.
void stretchRow(const SmoothScaler& scaler, const uint32_t* in, uint32_t* out) {
  const int width = scaler.width;
  int x = 0;
#ifdef TARNWICK_SSE2
  // Two output pixels at a time: both pairs of page pixels in 16-bit lanes, times their weights.
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(WeightOne);
  for (; x + 2 <= width; x += 2) {
    const int a = scaler.columns[size_t(x)], b = scaler.columns[size_t(x) + 1];
    const __m128i pairs = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + a)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + b)));
    const __m128i wa = _mm_set1_epi16(short(scaler.across[size_t(x)]));
    const __m128i wb = _mm_set1_epi16(short(scaler.across[size_t(x) + 1]));
    // Lanes 0-3 the left pixel, 4-7 the right one: the left weighs 256 - w, the right w.
    const __m128i weightsA = _mm_unpacklo_epi64(_mm_sub_epi16(one, wa), wa);
    const __m128i weightsB = _mm_unpacklo_epi64(_mm_sub_epi16(one, wb), wb);
    const __m128i productA = _mm_mullo_epi16(_mm_unpacklo_epi8(pairs, zero), weightsA);
    const __m128i productB = _mm_mullo_epi16(_mm_unpackhi_epi8(pairs, zero), weightsB);
    const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(productA, productB), _mm_unpackhi_epi64(productA, productB));
    const __m128i mixed = _mm_srli_epi16(sums, 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(mixed, mixed));
  }
#endif
  for (; x < width; ++x) {
    const int a = scaler.columns[size_t(x)];
    out[x] = mixPlain(in[a], in[a + 1], scaler.across[size_t(x)]);
  }
}

// An output row: the two stretched rows around it mixed.
void mixRows(const uint32_t* upper, const uint32_t* lower, uint16_t weight, int width, uint32_t* out) {
  int x = 0;
#ifdef TARNWICK_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(short(WeightOne - weight)), take = _mm_set1_epi16(short(weight));
  for (; x + 4 <= width; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
    const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take));
    const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)));
  }
#endif
  for (; x < width; ++x) out[x] = mixPlain(upper[x], lower[x], weight);
}

void prepare(SmoothScaler& scaler, int pageWidth, int pageHeight, int width, int height) {
  if (scaler.width == width && scaler.height == height && scaler.pageWidth == pageWidth &&
      scaler.pageHeight == pageHeight)
    return;
  scaler.width = width, scaler.height = height;
  scaler.pageWidth = pageWidth, scaler.pageHeight = pageHeight;
  weightsFor(pageWidth, width, scaler.columns, scaler.across);
  weightsFor(pageHeight, height, scaler.rows, scaler.down);
  scaler.wide.resize(size_t(pageWidth) * size_t(pageHeight));
  for (std::vector<uint32_t>& row : scaler.stretched) row.resize(size_t(width));
}

// The stretched page row `row`, made now unless one of the two kept holds it already.
const uint32_t* stretched(SmoothScaler& scaler, int row, int pageWidth) {
  for (int i = 0; i < 2; ++i)
    if (scaler.stretchedRow[i] == row) return scaler.stretched[i].data();
  // Rows are asked for in order: the one kept for longer is the one to replace.
  const int slot = scaler.stretchedRow[0] < scaler.stretchedRow[1] ? 0 : 1;
  scaler.stretchedRow[slot] = row;
  stretchRow(scaler, scaler.wide.data() + size_t(row) * size_t(pageWidth), scaler.stretched[slot].data());
  return scaler.stretched[slot].data();
}

}  // namespace

void smoothScaleRgb565(SmoothScaler& scaler, const uint16_t* page, int pageWidth, int pageHeight, uint32_t format,
                       uint8_t* target, int pitch, int width, int height) {
  if (width <= 0 || height <= 0 || pageWidth < 2 || pageHeight < 2) return;
  prepare(scaler, pageWidth, pageHeight, width, height);
  widenRgb565(page, scaler.wide.data(), pageWidth * pageHeight, format);
  scaler.stretchedRow[0] = scaler.stretchedRow[1] = -1;
  for (int y = 0; y < height; ++y) {
    const int row = scaler.rows[size_t(y)];
    const uint32_t* upper = stretched(scaler, row, pageWidth);
    const uint32_t* lower = stretched(scaler, row + 1, pageWidth);
    mixRows(upper, lower, scaler.down[size_t(y)], width, reinterpret_cast<uint32_t*>(target + size_t(y) * pitch));
  }
}
