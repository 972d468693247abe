// Rgb565 to PNG without a compression library, for the browser build: the image data goes into
// stored (uncompressed) deflate blocks, which every PNG reader takes. Large, and exact.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "host/png_file.h"

namespace tarnwick {

namespace {
// The whole PNG is built in memory before the output file is opened. writePngRgb565 starts with
// the signature and adds the header, image and end chunks through putChunk, which frames each with
// its length and CRC. The image chunk's body comes from storedImageData, which widens the pixels
// to three bytes each and wraps the rows in a zlib stream.
constexpr uint32_t StoredBlockMax = 65535;

uint32_t crc32(const uint8_t* bytes, size_t length, uint32_t crc = 0) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putU32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length, so start is taken after the length is
  // written.
  putU32(out, crc32(out.data() + start, out.size() - start));
}

// The rows, each after its filter byte 0, as a zlib stream of stored blocks.
std::vector<uint8_t> storedImageData(const uint16_t* pixels, int width, int height) {
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const WidenedRgb c = widenRgb565Pixel(pixels[size_t(y) * width + x]);
      raw.insert(raw.end(), {c.red, c.green, c.blue});
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;  // Adler-32
  for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  // The test for at == 0 gives an empty image its one block, since a deflate stream needs a final
  // block. A 640 by 480 image has 480 * 1921 = 922080 raw bytes: 14 full blocks and a last one of
  // 4590.
  for (size_t at = 0; at < raw.size() || at == 0; at += StoredBlockMax) {
    const uint32_t length = uint32_t(std::min<size_t>(StoredBlockMax, raw.size() - at));
    z.push_back(at + length >= raw.size() ? 1 : 0);
    // Deflate wants the length and its complement low byte first, unlike the big-endian numbers
    // putU32 writes.
    z.insert(z.end(), {uint8_t(length), uint8_t(length >> 8), uint8_t(~length), uint8_t(~length >> 8)});
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + length));
  }
  putU32(z, b << 16 | a);
  return z;
}
}  // namespace

bool writePngRgb565(const char* path, const uint16_t* pixels, int width, int height, std::string& error) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putU32(header, uint32_t(width));
  putU32(header, uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", storedImageData(pixels, width, height));
  putChunk(png, "IEND", {});
  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    error = std::string("cannot create ") + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose is tested first so that the file is closed even after a short write; it can itself fail
  // while flushing buffered bytes.
  if (std::fclose(file) != 0 || !written) {
    error = std::string("cannot write ") + path;
    std::remove(path);
    return false;
  }
  return true;
}

}  // namespace tarnwick
