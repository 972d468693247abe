/*
 * Converts pictures between the upright PNG or JPEG files an author edits and the members an
 * archive stores, whose rows run the other way up for the viewer. Making a member decodes or flips
 * the file; going back is allowed only if the upright file would give the identical member again,
 * which is tested by rebuilding it and comparing bytes.
 */
#include "authoring/picture_members.h"

#include <algorithm>

#include "archive/archive.h"
#include "common/codec_bytes.h"
#include "common/jpeg_memory.h"
#include "common/png_files.h"

namespace tarnwick {

namespace {

constexpr uint32_t BmpInfoBytes = 40;
constexpr uint32_t PixelsPerMetre = 2835;  // 72 dpi

// BMP fields are little-endian: the low byte goes first, and put32 likewise writes its low half
// first.
void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
// The top byte is widened before the shift, since shifting it as an int could reach the sign bit.
uint32_t get32(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

bool isPng(std::span<const uint8_t> file) {
  constexpr uint8_t Signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return file.size() >= 8 && std::equal(Signature, Signature + 8, file.begin());
}
bool isJpeg(std::span<const uint8_t> file) { return file.size() >= 2 && file[0] == 0xFF && file[1] == 0xD8; }

// A 24-bit BMP whose first stored row is the image's top row.
std::vector<uint8_t> bmpFile(const RgbImage& image) {
  // Rows are packed without padding, so a 5x2 image takes 30 bytes; imageOfBmp expects exactly
  // this size.
  uint32_t pixelBytes = uint32_t(image.width) * image.height * 3;
  std::vector<uint8_t> bmp = {'B', 'M'};
  bmp.reserve(BmpHeaderBytes + pixelBytes);
  put32(bmp, BmpHeaderBytes + pixelBytes);
  put32(bmp, 0);
  put32(bmp, BmpHeaderBytes);
  put32(bmp, BmpInfoBytes);
  put32(bmp, uint32_t(image.width));
  put32(bmp, uint32_t(image.height));
  put16(bmp, 1);   // planes
  put16(bmp, 24);  // bits per pixel
  put32(bmp, 0);   // no compression
  put32(bmp, pixelBytes);
  put32(bmp, PixelsPerMetre);
  put32(bmp, PixelsPerMetre);
  put32(bmp, 0);
  put32(bmp, 0);
  // BMP stores blue, green, red, so the outer two bytes of each pixel change places.
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    bmp.push_back(image.rgb[i + 2]);
    bmp.push_back(image.rgb[i + 1]);
    bmp.push_back(image.rgb[i]);
  }
  return bmp;
}

// The image of a BMP that bmpFile could have written; false for any other file.
bool imageOfBmp(std::span<const uint8_t> bmp, RgbImage& image) {
  if (bmp.size() < BmpHeaderBytes) return false;
  uint64_t width = get32(bmp, 18), height = get32(bmp, 22);
  // The product of two 32-bit values fits in 64 bits, and the pixel limit is tested before
  // multiplying by 3 and before any memory is taken.
  if (width * height > MaxImagePixels || bmp.size() != BmpHeaderBytes + width * height * 3) return false;
  image.width = int(width);
  image.height = int(height);
  image.rgb.resize(size_t(width * height * 3));
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    image.rgb[i] = bmp[BmpHeaderBytes + i + 2];
    image.rgb[i + 1] = bmp[BmpHeaderBytes + i + 1];
    image.rgb[i + 2] = bmp[BmpHeaderBytes + i];
  }
  return true;
}

// Flips the member upright, then flips the result back; any difference from the member means the
// file could not reproduce it.
bool jpegFileOf(std::span<const uint8_t> member, std::vector<uint8_t>& file) {
  std::string error;
  std::vector<uint8_t> again;
  return flipJpegLosslessly(member, file, error) && flipJpegLosslessly(file, again, error) &&
         again.size() == member.size() && std::equal(again.begin(), again.end(), member.begin());
}

bool pngFileOf(std::span<const uint8_t> member, std::vector<uint8_t>& file) {
  std::vector<uint8_t> bmp;
  RgbImage image;
  std::string error;
  if (!expandMember(member, bmp) || !imageOfBmp(bmp, image)) return false;
  std::vector<uint8_t> again = makeBmpMember(image);
  // imageOfBmp looks only at the dimensions and the length, so this comparison is what catches
  // other header fields or a differently compressed stream.
  return again.size() == member.size() && std::equal(again.begin(), again.end(), member.begin()) &&
         encodePng(image, file, error);
}

}  // namespace

// The format is told by the leading bytes; the file's name plays no part.
bool loadUprightImage(std::span<const uint8_t> file, RgbImage& image, std::string& error) {
  if (isPng(file)) return decodePng(file, image, error);
  if (isJpeg(file)) return decodeJpeg(file, image, error);
  error = "neither a PNG nor a JPEG file";
  return false;
}

bool makeJpegMember(std::span<const uint8_t> file, const RgbImage& image, int quality, std::vector<uint8_t>& member,
                    std::string& error) {
  // Cleared because an empty error has a meaning below: a flip that fails without one just cannot
  // be done losslessly and falls through to re-encoding, while a flip that fails with one ends the
  // call.
  error.clear();
  if (isJpeg(file) && (flipJpegLosslessly(file, member, error) || !error.empty())) return error.empty();
  // Encoded upright and then flipped in the DCT domain, the member flips back without loss, so
  // unpack can give the upright file.
  std::vector<uint8_t> upright;
  if (!encodeJpeg(image, quality, upright, error)) return false;
  if (flipJpegLosslessly(upright, member, error)) return true;
  // Last resort: the pixels are flipped before encoding.
  return error.empty() && encodeJpeg(flippedImage(image), quality, member, error);
}

std::vector<uint8_t> makeBmpMember(const RgbImage& image) { return codecStream(bmpFile(image)); }

// The extension is set even when the result is false, so callers must go by the result before
// using `file`.
bool uprightFileOf(uint32_t kind, std::span<const uint8_t> member, std::vector<uint8_t>& file, std::string& extension) {
  extension = kind == JpegPicture ? "jpg" : "png";
  return kind == JpegPicture ? jpegFileOf(member, file) : pngFileOf(member, file);
}

std::vector<uint8_t> emptyPictureMember() { return makeBmpMember(RgbImage{}); }

}  // namespace tarnwick
