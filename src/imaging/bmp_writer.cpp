/*
 * Turns decoded rows into a bottom-up BMP file in three steps that share one BmpWriter. Setup
 * fixes the row form and widths and requests the arrays; each storing call then copies a decoded
 * row, top row first, into the whole-image array; finishing writes headers, any grey map and the
 * rows in reverse. Finishing must come before jpeg_finish_decompress, which releases the image
 * pool holding both arrays.
 */
#include "imaging/bmp_writer.h"

#include <cstdint>
#include <cstring>

#include <jerror.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARNWICK_REVERSE_SSSE3 1
#endif

namespace tarnwick {

namespace {

constexpr size_t FileHeaderBytes = 14;
constexpr size_t InfoHeaderBytes = 40;
constexpr int GreyMapEntries = 256;

void put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

// Low byte first whatever the machine's own order: 921,654 (0x000E1036) is stored as 36 10 0E 00.
void put32(uint8_t* at, uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}

bool writeAll(std::FILE* file, const void* bytes, size_t count) { return std::fwrite(bytes, 1, count, file) == count; }

// The 14-byte file header and the 40-byte information header in one block.
void buildHeaders(const BmpWriter& writer, j_decompress_ptr decompressor,
                  uint8_t (&headers)[FileHeaderBytes + InfoHeaderBytes]) {
  const bool gray = writer.rowForm == BmpRowForm::Gray8;
  const uint32_t mapEntries = gray ? GreyMapEntries : 0;
  // 54 for 24-bit rows, 54 + 1024 = 1078 for grey ones.
  const uint32_t offBits = FileHeaderBytes + InfoHeaderBytes + mapEntries * 4;
  // Fields not set below stay zero, which for the compression field means plain uncompressed rows.
  std::memset(headers, 0, sizeof headers);
  uint8_t* file = headers;
  uint8_t* info = headers + FileHeaderBytes;

  file[0] = 'B';
  file[1] = 'M';
  // Fits 32 bits because decompressJpegToBmp has already refused sides above 4096.
  put32(file + 2, offBits + writer.rowWidth * decompressor->output_height);
  put32(file + 10, offBits);

  put32(info + 0, InfoHeaderBytes);
  put32(info + 4, decompressor->output_width);
  // A positive height declares the bottom row first, the order finishBmpOutput writes.
  put32(info + 8, decompressor->output_height);
  put16(info + 12, 1);
  put16(info + 14, gray ? 8 : 24);
  if (decompressor->density_unit == 2) {  // dots per centimetre become dots per metre
    put32(info + 24, uint32_t(decompressor->X_density) * 100);
    put32(info + 28, uint32_t(decompressor->Y_density) * 100);
  }
  put32(info + 32, mapEntries);
}

void writeGreyMap(std::FILE* file) {
  uint8_t map[GreyMapEntries * 4];
  for (int i = 0; i < GreyMapEntries; ++i) {
    map[4 * i] = map[4 * i + 1] = map[4 * i + 2] = uint8_t(i);
    map[4 * i + 3] = 0;
  }
  writeAll(file, map, sizeof map);
}

#ifdef TARNWICK_REVERSE_SSSE3
// Five pixels (15 bytes) per 16-byte move; the 16th byte written is the next step's first, and
// the last step stops where a whole 16 bytes no longer fit. Returns the pixels done.
__attribute__((target("ssse3"))) JDIMENSION reverseFiveAtATime(const JSAMPLE* __restrict from, JSAMPLE* __restrict to,
                                                               JDIMENSION pixels) {
  // Index 15 leaves the 16th byte unreversed; the next step or the caller's plain loop overwrites
  // it.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  JDIMENSION done = 0;
  // Six pixels are 18 bytes: one step does five and leaves one. Five pixels are only 15 bytes, so
  // none are done here.
  for (; 3 * size_t(done) + 16 <= 3 * size_t(pixels); done += 5) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * done), _mm_shuffle_epi8(bytes, order));
  }
  return done;
}
#endif

// Red, green, blue become blue, green, red (the two rows never overlap).
void reverseTriples(const JSAMPLE* __restrict from, JSAMPLE* __restrict to, JDIMENSION pixels) {
  JDIMENSION x = 0;
#ifdef TARNWICK_REVERSE_SSSE3
  // Asked once, on the first call; the SSSE3 function may run only where the processor has it.
  static const bool wide = __builtin_cpu_supports("ssse3");
  if (wide) x = reverseFiveAtATime(from, to, pixels);
#endif
  for (; x < pixels; ++x) {
    to[3 * x] = from[3 * x + 2];
    to[3 * x + 1] = from[3 * x + 1];
    to[3 * x + 2] = from[3 * x];
  }
}

}  // namespace

void setUpBmpWriter(BmpWriter& writer, j_decompress_ptr decompressor, std::FILE* output) {
  writer.outputFile = output;
  if (decompressor->out_color_space == JCS_GRAYSCALE)
    writer.rowForm = BmpRowForm::Gray8;
  else if (decompressor->out_color_space == JCS_RGB && !decompressor->quantize_colors)
    writer.rowForm = BmpRowForm::Rgb24;
  else
    ERREXIT(decompressor, BmpColourSpaceMessage);

  // The arrays must be requested before jpeg_start_decompress, so the output size is needed early.
  jpeg_calc_output_dimensions(decompressor);
  writer.dataWidth = decompressor->output_width * decompressor->output_components;
  // Five RGB pixels give 15 bytes, rounded up to 16 with one byte of padding.
  writer.rowWidth = (writer.dataWidth + 3) & ~JDIMENSION(3);
  writer.padCount = writer.rowWidth - writer.dataWidth;

  jpeg_memory_mgr* memory = decompressor->mem;
  auto* common = reinterpret_cast<j_common_ptr>(decompressor);
  writer.wholeImage =
      memory->request_virt_sarray(common, JPOOL_IMAGE, FALSE, writer.rowWidth, decompressor->output_height, 1);
  writer.rowBuffer = memory->alloc_sarray(common, JPOOL_IMAGE, writer.rowWidth, 1);
  writer.currentRow = 0;
}

void storeBmpRows(BmpWriter& writer, j_decompress_ptr decompressor, JDIMENSION rows) {
  auto* common = reinterpret_cast<j_common_ptr>(decompressor);
  for (JDIMENSION delivered = 0; delivered < rows; ++delivered) {
    // TRUE marks the row as modified, so it survives if the library swaps the array to disk.
    JSAMPROW to = decompressor->mem->access_virt_sarray(common, writer.wholeImage, writer.currentRow, 1, TRUE)[0];
    ++writer.currentRow;
    const JSAMPLE* from = writer.rowBuffer[delivered];
    if (writer.rowForm == BmpRowForm::Rgb24)
      reverseTriples(from, to, decompressor->output_width);
    else
      std::memcpy(to, from, writer.dataWidth);
    // The array was requested without zeroing, so the padding would otherwise reach the file as
    // leftover memory.
    std::memset(to + writer.dataWidth, 0, writer.padCount);
  }
}

void finishBmpOutput(BmpWriter& writer, j_decompress_ptr decompressor) {
  uint8_t headers[FileHeaderBytes + InfoHeaderBytes];
  buildHeaders(writer, decompressor, headers);
  if (!writeAll(writer.outputFile, headers, sizeof headers)) ERREXIT(decompressor, JERR_FILE_WRITE);
  if (writer.rowForm == BmpRowForm::Gray8) writeGreyMap(writer.outputFile);

  auto* common = reinterpret_cast<j_common_ptr>(decompressor);
  // The test comes before the decrement, so the unsigned counter ends after row 0: height 3 gives
  // 2, 1, 0.
  for (JDIMENSION row = decompressor->output_height; row-- > 0;) {
    JSAMPROW bytes = decompressor->mem->access_virt_sarray(common, writer.wholeImage, row, 1, FALSE)[0];
    writeAll(writer.outputFile, bytes, writer.rowWidth);
  }
  // Flushing brings out errors still hidden in the stdio buffer; ferror catches earlier failures
  // of the map and row writes, whose results are not checked there.
  if (std::fflush(writer.outputFile) != 0 || std::ferror(writer.outputFile)) ERREXIT(decompressor, JERR_FILE_WRITE);
}

}  // namespace tarnwick
