/*
 * Decodes a member in memory and reports its size or line count; a member that fails to decode
 * gives a text beginning \"damaged\" instead of an error, so a listing can carry on.
 */
#include "authoring/member_summary.h"

#include <memory>
#include <vector>

#include "archive/archive.h"
#include "archive/content.h"
#include "authoring/picture_members.h"
#include "common/codec_bytes.h"
#include "common/jpeg_memory.h"

namespace tarnwick {

namespace {

// Little-endian; the caller must make sure that at + 1 is within the bytes.
uint16_t low16(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

}  // namespace

std::string pictureSummary(uint32_t kind, std::span<const uint8_t> member) {
  std::string error;
  if (kind == JpegPicture) {
    RgbImage image;
    if (!decodeJpeg(member, image, error)) return "damaged: " + error;
    return std::to_string(image.width) + "x" + std::to_string(image.height);
  }
  std::vector<uint8_t> bmp;
  if (!expandMember(member, bmp)) return "damaged: not a whole codec stream";
  if (bmp.size() < BmpHeaderBytes) return "damaged: shorter than a BMP header";
  // Only the low halves of the 32-bit width and height are used: a stored width of 65696 shows as
  // 160.
  return std::to_string(low16(bmp, 18)) + "x" + std::to_string(low16(bmp, 22));
}

std::string textSummary(std::span<const uint8_t> member) {
  std::vector<uint8_t> text;
  if (!expandMember(member, text)) return "damaged: not a whole codec stream";
  auto lineArea = std::make_unique<uint8_t[]>(LineAreaBytes);
  uint16_t lines = reflowText(text.data(), text.size(), lineArea.get());
  // TextTooLong is a marker, not a count, so it is tested before the number is printed.
  if (lines == TextTooLong) return "more than " + std::to_string(LineAreaLines) + " lines";
  return std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

}  // namespace tarnwick
