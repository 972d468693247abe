#include "host/sdl/pixel_widening.h"

#include <SDL2/SDL_pixels.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/display.h"

#if defined(__GNUC__) && defined(__SSE2__)
#include <immintrin.h>
#define TARNWICK_X86_VECTORS 1
#endif

namespace tarnwick {

namespace {

// Red in bits 16-23 (true) or 0-7 (false).
bool redHigh(uint32_t format) { return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888; }

// The one widening rule of the program (display's), placed in the window's byte order.
template <bool RedHigh>
inline uint32_t widenPixel(uint16_t p) {
  const WidenedRgb c = widenRgb565Pixel(p);
  const uint32_t r = c.red, g = c.green, b = c.blue;
  return 0xFF000000u | (RedHigh ? (r << 16 | g << 8 | b) : (b << 16 | g << 8 | r));
}

template <bool RedHigh>
void widenPlain(const uint16_t* in, uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = widenPixel<RedHigh>(in[i]);
}

#ifdef TARNWICK_X86_VECTORS
// In 16-bit lanes, a channel moved to the top of the lane times 0x108 keeps, in the high half of
// the product, x * 8.25: the 5 bits shifted up by 3 with their top 2 bits repeated below. The
// green field at bits 5-10 times 0x2080 gives g * 4.0625 the same way.
constexpr short FiveBitScale = 0x108;
constexpr short SixBitScale = 0x2080;

template <bool RedHigh>
__attribute__((target("avx2"))) void widenAvx2(const uint16_t* in, uint32_t* out, int count) {
  const __m256i redMask = _mm256_set1_epi16(short(0xF800)), greenMask = _mm256_set1_epi16(0x07E0);
  const __m256i five = _mm256_set1_epi16(FiveBitScale), six = _mm256_set1_epi16(SixBitScale);
  const __m256i opaque = _mm256_set1_epi16(short(0xFF00));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    // Quarters 0, 2, 1, 3: the in-lane unpacks below then give pixels 0-7 and 8-15 in order.
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    p = _mm256_permute4x64_epi64(p, 0xD8);
    const __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(p, redMask), five);
    const __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(p, greenMask), six);
    const __m256i b = _mm256_mulhi_epu16(_mm256_slli_epi16(p, 11), five);
    const __m256i low = _mm256_or_si256(_mm256_slli_epi16(g, 8), RedHigh ? b : r);
    const __m256i high = _mm256_or_si256(opaque, RedHigh ? r : b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_unpacklo_epi16(low, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_unpackhi_epi16(low, high));
  }
  widenPlain<RedHigh>(in + i, out + i, count - i);
}

// 32 at a time where the processor has AVX-512 words: half the stores, which bound this work.
template <bool RedHigh>
__attribute__((target("avx512f,avx512bw"))) void widenAvx512(const uint16_t* in, uint32_t* out, int count) {
  const __m512i redMask = _mm512_set1_epi16(short(0xF800)), greenMask = _mm512_set1_epi16(0x07E0);
  const __m512i five = _mm512_set1_epi16(FiveBitScale), six = _mm512_set1_epi16(SixBitScale);
  const __m512i opaque = _mm512_set1_epi16(short(0xFF00));
  // Quarters 0, 4, 1, 5, 2, 6, 3, 7: the in-lane unpacks then give pixels 0-15 and 16-31 in order.
  const __m512i order = _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0);
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m512i p =
        _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_loadu_si512(in + i));  // (GCC 12 warns of the unmasked form)
    const __m512i r = _mm512_mulhi_epu16(_mm512_and_si512(p, redMask), five);
    const __m512i g = _mm512_mulhi_epu16(_mm512_and_si512(p, greenMask), six);
    const __m512i b = _mm512_mulhi_epu16(_mm512_slli_epi16(p, 11), five);
    const __m512i low = _mm512_or_si512(_mm512_slli_epi16(g, 8), RedHigh ? b : r);
    const __m512i high = _mm512_or_si512(opaque, RedHigh ? r : b);
    _mm512_storeu_si512(out + i, _mm512_unpacklo_epi16(low, high));
    _mm512_storeu_si512(out + i + 16, _mm512_unpackhi_epi16(low, high));
  }
  widenAvx2<RedHigh>(in + i, out + i, count - i);
}

template <bool RedHigh>
void widenFast(const uint16_t* in, uint32_t* out, int count) {
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx512)
    widenAvx512<RedHigh>(in, out, count);
  else if (avx2)
    widenAvx2<RedHigh>(in, out, count);
  else
    widenPlain<RedHigh>(in, out, count);
}
#else
template <bool RedHigh>
void widenFast(const uint16_t* in, uint32_t* out, int count) {
  widenPlain<RedHigh>(in, out, count);
}
#endif

// Each pixel twice side by side.
void doubleAcross(const uint32_t* in, uint32_t* out, int count) {
  int i = 0;
#ifdef TARNWICK_X86_VECTORS
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi32(p, p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 4), _mm_unpackhi_epi32(p, p));
  }
#endif
  for (; i < count; ++i) out[2 * i] = out[2 * i + 1] = in[i];
}

// Each pixel `scale` times side by side.
void repeatAcross(const uint32_t* in, uint32_t* out, int count, int scale) {
  if (scale == 2) return doubleAcross(in, out, count);
  for (int i = 0; i < count; ++i) std::fill_n(out + i * scale, scale, in[i]);
}

}  // namespace

bool isWidenableFormat(uint32_t format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_BGR888 ||
         format == SDL_PIXELFORMAT_ABGR8888;
}

void widenRgb565(const uint16_t* in, uint32_t* out, int count, uint32_t format) {
  if (redHigh(format))
    widenFast<true>(in, out, count);
  else
    widenFast<false>(in, out, count);
}

void widenRgb565Scaled(const uint16_t* in, int width, int height, int scale, uint32_t format, uint8_t* target,
                       int pitch) {
  static thread_local std::vector<uint32_t> row;
  row.resize(size_t(width));
  const size_t rowBytes = size_t(width) * size_t(scale) * 4;
  for (int y = 0; y < height; ++y, in += width) {
    uint8_t* first = target + size_t(y) * size_t(scale) * size_t(pitch);
    auto* out = reinterpret_cast<uint32_t*>(first);
    if (scale == 1) {
      widenRgb565(in, out, width, format);
      continue;
    }
    widenRgb565(in, row.data(), width, format);
    repeatAcross(row.data(), out, width, scale);
    for (int copy = 1; copy < scale; ++copy) std::memcpy(first + size_t(copy) * size_t(pitch), first, rowBytes);
  }
}

}  // namespace tarnwick
