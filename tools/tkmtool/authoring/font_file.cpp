/*
 * Turns the bytes of a font file into the bare bitmaps of 256 glyphs, 8x16 pixels each, and wraps
 * such bitmaps in a PSF1 header for the way back. Reading first unpacks a gzip file, then chooses
 * PSF1, PSF2 or raw glyphs by the leading bytes or the size. Each accepted form ends in the same
 * length check and copy, and a refusal returns false with the reason in the error string.
 */
#include "authoring/font_file.h"

#include <zlib.h>

#include <algorithm>

#include "display/display.h"

namespace tarnwick {

namespace {

constexpr int GlyphCount = 256;
constexpr int GlyphBytes = 16;  // 8 pixels wide, 16 rows
constexpr uint8_t Psf1Magic[] = {0x36, 0x04};
constexpr size_t Psf1HeaderBytes = 4;
constexpr uint8_t Psf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t Psf2HeaderBytes = 32;

// Little-endian: the bytes 10 01 00 00 (hex) give 0x0110, or 272. The caller must have checked
// that four bytes exist at `at`. The top byte is widened first, as shifting it as an int could
// reach the sign bit.
uint32_t word32(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

bool startsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool gunzip(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip wrapper instead of a zlib one.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = uInt(in.size());
  uint8_t chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    // Only the filled part of the chunk is appended; the last round seldom fills it.
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // truncated
  }
  inflateEnd(&stream);
  // Output gathered before an error stays in `out`, so only a true result makes it usable.
  return status == Z_STREAM_END;
}

bool takeGlyphs(std::span<const uint8_t> file, size_t start, std::vector<uint8_t>& glyphs, std::string& error) {
  if (file.size() < start + FontBytes) {
    error = "font file is shorter than its 256 glyphs";
    return false;
  }
  glyphs.assign(file.begin() + start, file.begin() + start + FontBytes);
  return true;
}

}  // namespace

bool readFontBytes(std::span<const uint8_t> file, std::vector<uint8_t>& glyphs, std::string& error) {
  constexpr uint8_t GzipMagic[] = {0x1F, 0x8B};
  std::vector<uint8_t> expanded;
  if (startsWith(file, GzipMagic)) {
    if (!gunzip(file, expanded)) {
      error = "font file is a damaged gzip file";
      return false;
    }
    // `file` now views `expanded`, which is declared outside this block so that it outlives the
    // parsing below.
    file = expanded;
  }
  if (startsWith(file, Psf1Magic)) {
    if (file.size() < Psf1HeaderBytes || file[3] != GlyphBytes) {
      error = "PSF1 font has glyphs of " + std::to_string(file.size() < 4 ? 0 : file[3]) + " rows (8x16 needed)";
      return false;
    }
    return takeGlyphs(file, Psf1HeaderBytes, glyphs, error);
  }
  if (startsWith(file, Psf2Magic)) {
    if (file.size() < Psf2HeaderBytes) {
      error = "PSF2 font header is cut short";
      return false;
    }
    uint32_t headerSize = word32(file, 8), count = word32(file, 16), glyphSize = word32(file, 20);
    uint32_t height = word32(file, 24), width = word32(file, 28);
    if (width != 8 || height != GlyphBytes || glyphSize != GlyphBytes) {
      error = "PSF2 font has glyphs of " + std::to_string(width) + "x" + std::to_string(height) + " (8x16 needed)";
      return false;
    }
    // More than 256 glyphs are accepted, but only the first 256 are taken.
    if (count < GlyphCount) {
      error = "PSF2 font has only " + std::to_string(count) + " glyphs (256 needed)";
      return false;
    }
    // The glyphs start where the header's own size field says, so a header longer than 32 bytes is
    // skipped whole.
    return takeGlyphs(file, headerSize, glyphs, error);
  }
  if (file.size() == FontBytes) return takeGlyphs(file, 0, glyphs, error);
  error = "font file is neither a PSF font nor 4096 bytes of raw glyphs";
  return false;
}

// The header is fixed, so `glyphs` must hold 256 glyphs of 16 bytes to match it. The mode byte,
// file[2], is zero from the vector's initialisation.
std::vector<uint8_t> psf1FontFile(std::span<const uint8_t> glyphs) {
  std::vector<uint8_t> file(Psf1HeaderBytes + glyphs.size());
  file[0] = Psf1Magic[0];
  file[1] = Psf1Magic[1];
  file[3] = GlyphBytes;  // mode 0: 256 glyphs, no Unicode table
  std::copy(glyphs.begin(), glyphs.end(), file.begin() + Psf1HeaderBytes);
  return file;
}

}  // namespace tarnwick
