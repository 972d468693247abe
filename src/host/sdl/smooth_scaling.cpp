#include "host/sdl/smooth_scaling.h"

#include <algorithm>
#include <cmath>

#include "host/sdl/pixel_widening.h"

#if defined(__GNUC__) && defined(__SSE2__)
#include <immintrin.h>
#define TARNWICK_X86_VECTORS 1
#endif

namespace tarnwick {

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

// Each column's weights as the 16-bit lanes of its two pixels: four times 256 - w, four times w.
void laneWeightsFor(const std::vector<uint16_t>& second, std::vector<uint16_t>& lanes) {
  lanes.resize(second.size() * 8);
  for (size_t i = 0; i < second.size(); ++i)
    for (size_t lane = 0; lane < 8; ++lane)
      lanes[i * 8 + lane] = lane < 4 ? uint16_t(WeightOne - second[i]) : second[i];
}

uint32_t mixPlain(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = WeightOne - weight;
  const uint32_t evenBytes = ((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> 8 & 0x00FF00FF;
  const uint32_t oddBytes = (((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) & 0xFF00FF00;
  return evenBytes | oddBytes;
}

// One page row stretched across: each output pixel mixes its two page pixels.
void stretchRowPlain(const SmoothScaler& scaler, const uint32_t* in, uint32_t* out, int x) {
  for (; x < scaler.width; ++x) {
    const int a = scaler.columns[size_t(x)];
    out[x] = mixPlain(in[a], in[a + 1], scaler.across[size_t(x)]);
  }
}

#ifdef TARNWICK_X86_VECTORS
// The page row is first spread into 16-bit lanes, so that one load holds an output pixel's two page
// pixels as they are multiplied; four output pixels are then mixed and packed at a time.
void stretchRow(SmoothScaler& scaler, const uint32_t* in, int pageWidth, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  auto* lanes = reinterpret_cast<__m128i*>(scaler.lanes.data());
  int i = 0;
  for (; i + 4 <= pageWidth; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(lanes + i / 2, _mm_unpacklo_epi8(p, zero));
    _mm_storeu_si128(lanes + i / 2 + 1, _mm_unpackhi_epi8(p, zero));
  }
  for (; i < pageWidth; ++i)
    for (int c = 0; c < 4; ++c) scaler.lanes[size_t(i) * 4 + c] = uint16_t(in[i] >> (8 * c) & 0xFF);
  const auto* weights = reinterpret_cast<const __m128i*>(scaler.acrossLanes.data());
  const uint16_t* spread = scaler.lanes.data();
  auto mixed = [&](int x) {  // 16-bit lanes 0-3 the left pixel times 256 - w, 4-7 the right times w
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread + size_t(scaler.columns[x]) * 4));
    return _mm_mullo_epi16(pair, _mm_loadu_si128(weights + x));
  };
  int x = 0;
  for (; x + 4 <= scaler.width; x += 4) {
    const __m128i a = mixed(x), b = mixed(x + 1), c = mixed(x + 2), d = mixed(x + 3);
    const __m128i ab = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    const __m128i cd = _mm_add_epi16(_mm_unpacklo_epi64(c, d), _mm_unpackhi_epi64(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(_mm_srli_epi16(ab, 8), _mm_srli_epi16(cd, 8)));
  }
  stretchRowPlain(scaler, in, out, x);
}
#else
void stretchRow(SmoothScaler& scaler, const uint32_t* in, int, uint32_t* out) { stretchRowPlain(scaler, in, out, 0); }
#endif

// An output row: the two stretched rows around it mixed, each byte as a + (b - a) * w / 256 in
// 16-bit lanes.
void mixRowsPlain(const uint32_t* upper, const uint32_t* lower, uint16_t weight, int width, uint32_t* out) {
  int x = 0;
#ifdef TARNWICK_X86_VECTORS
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

#ifdef TARNWICK_X86_VECTORS
// 8 at a time where the processor has AVX2; the unpacks and the pack work within each half alike.
__attribute__((target("avx2"))) void mixRowsAvx2(const uint32_t* upper, const uint32_t* lower, uint16_t weight,
                                                 int width, uint32_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i keep = _mm256_set1_epi16(short(WeightOne - weight)), take = _mm256_set1_epi16(short(weight));
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + x));
    const __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), keep),
                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), take));
    const __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), keep),
                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), take));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_packus_epi16(_mm256_srli_epi16(low, 8), _mm256_srli_epi16(high, 8)));
  }
  mixRowsPlain(upper + x, lower + x, weight, width - x, out + x);
}

void mixRows(const uint32_t* upper, const uint32_t* lower, uint16_t weight, int width, uint32_t* out) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    mixRowsAvx2(upper, lower, weight, width, out);
  else
    mixRowsPlain(upper, lower, weight, width, out);
}
#else
void mixRows(const uint32_t* upper, const uint32_t* lower, uint16_t weight, int width, uint32_t* out) {
  mixRowsPlain(upper, lower, weight, width, out);
}
#endif

void prepare(SmoothScaler& scaler, int pageWidth, int pageHeight, int width, int height) {
  if (scaler.width == width && scaler.height == height && scaler.pageWidth == pageWidth &&
      scaler.pageHeight == pageHeight)
    return;
  scaler.width = width, scaler.height = height;
  scaler.pageWidth = pageWidth, scaler.pageHeight = pageHeight;
  weightsFor(pageWidth, width, scaler.columns, scaler.across);
  laneWeightsFor(scaler.across, scaler.acrossLanes);
  weightsFor(pageHeight, height, scaler.rows, scaler.down);
  scaler.wide.resize(size_t(pageWidth) * size_t(pageHeight));
  scaler.lanes.resize(size_t(pageWidth) * 4);
  for (std::vector<uint32_t>& row : scaler.stretched) row.resize(size_t(width));
}

// The stretched page row `row`, made now unless one of the two kept holds it already.
const uint32_t* stretched(SmoothScaler& scaler, int row, int pageWidth) {
  for (int i = 0; i < 2; ++i)
    if (scaler.stretchedRow[i] == row) return scaler.stretched[i].data();
  // Rows are asked for in order: the one kept for longer is the one to replace.
  const int slot = scaler.stretchedRow[0] < scaler.stretchedRow[1] ? 0 : 1;
  scaler.stretchedRow[slot] = row;
  stretchRow(scaler, scaler.wide.data() + size_t(row) * size_t(pageWidth), pageWidth, scaler.stretched[slot].data());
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

}  // namespace tarnwick
