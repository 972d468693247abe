// Blue, green, red triples into Rgb565: the inner loop of every picture the viewer loads. Where
// the processor has AVX2 (nearly every x86 machine of the last decade) 16 pixels are packed at a
// time; the plain loop does the rest and serves every other processor. Both give the same pixels.
#include "imaging/imaging.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARNWICK_PACK_AVX2 1
#endif

namespace tarnwick {

namespace {

template <int Shift>
void packPlainly(const uint8_t* triples, size_t count, Rgb565* pixels) {
  for (size_t i = 0; i < count; ++i, triples += 3)
    pixels[i] = packRgb565(triples[2] >> Shift, triples[1] >> Shift, triples[0] >> Shift);
}

#ifdef TARNWICK_PACK_AVX2
// Pixel i of a 16-byte lane is bytes 3i (blue), 3i + 1 (green), 3i + 2 (red). Each 128-bit half
// of a register packs eight pixels, 24 bytes: pixels 0 to 2 come from the 16 bytes at the
// pixels' start, pixels 3 to 7 from the 16 bytes 8 further on. For every pixel two 16-bit
// words are gathered: green and red (red in the high byte, its top bits already in the place of
// Rgb565's red), and blue and green (green's top bits 5 above Rgb565's green).
constexpr char None = char(0x80);
#define PAIRS_FROM_START(a) \
  a, a + 1, a + 3, a + 4, a + 6, a + 7, None, None, None, None, None, None, None, None, None, None
#define PAIRS_FROM_EIGHT(a)                                                                                  \
  None, None, None, None, None, None, a + 9 - 8, a + 10 - 8, a + 12 - 8, a + 13 - 8, a + 15 - 8, a + 16 - 8, \
      a + 18 - 8, a + 19 - 8, a + 21 - 8, a + 22 - 8

// The 16 bytes at `low` in the lower half, those at `high` in the upper half.
__attribute__((target("avx2"))) inline __m256i halves(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

template <int Shift>
__attribute__((target("avx2"))) size_t packWide(const uint8_t* triples, size_t count, Rgb565* pixels) {
  const __m256i greenRedFromStart = _mm256_setr_epi8(PAIRS_FROM_START(1), PAIRS_FROM_START(1));
  const __m256i greenRedFromEight = _mm256_setr_epi8(PAIRS_FROM_EIGHT(1), PAIRS_FROM_EIGHT(1));
  const __m256i blueGreenFromStart = _mm256_setr_epi8(PAIRS_FROM_START(0), PAIRS_FROM_START(0));
  const __m256i blueGreenFromEight = _mm256_setr_epi8(PAIRS_FROM_EIGHT(0), PAIRS_FROM_EIGHT(0));
  const __m256i red = _mm256_set1_epi16(short(packRgb565(0xFF >> Shift, 0, 0)));
  const __m256i green = _mm256_set1_epi16(short(packRgb565(0, 0xFF >> Shift, 0)));
  const __m256i blue = _mm256_set1_epi16(short(packRgb565(0, 0, 0xFF >> Shift)));
  size_t done = 0;
  for (; done + 16 <= count; done += 16, triples += 48) {
    const __m256i start = halves(triples, triples + 24), eight = halves(triples + 8, triples + 32);
    const __m256i greenRed =
        _mm256_or_si256(_mm256_shuffle_epi8(start, greenRedFromStart), _mm256_shuffle_epi8(eight, greenRedFromEight));
    const __m256i blueGreen =
        _mm256_or_si256(_mm256_shuffle_epi8(start, blueGreenFromStart), _mm256_shuffle_epi8(eight, blueGreenFromEight));
    const __m256i packed =
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(greenRed, Shift), red),
                        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(blueGreen, 5 + Shift), green),
                                        _mm256_and_si256(_mm256_srli_epi16(blueGreen, 3 + Shift), blue)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + done), packed);
  }
  return done;
}
#undef PAIRS_FROM_START
#undef PAIRS_FROM_EIGHT
#endif

template <int Shift>
void pack(const uint8_t* triples, size_t count, Rgb565* pixels) {
  size_t done = 0;
#ifdef TARNWICK_PACK_AVX2
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) done = packWide<Shift>(triples, count, pixels);
#endif
  packPlainly<Shift>(triples + 3 * done, count - done, pixels + done);
}

}  // namespace

void packBmpPixels(const uint8_t* triples, size_t count, Rgb565* pixels, Brightness brightness) {
  if (brightness == Brightness::Quarter)
    pack<2>(triples, count, pixels);
  else
    pack<0>(triples, count, pixels);
}

}  // namespace tarnwick
