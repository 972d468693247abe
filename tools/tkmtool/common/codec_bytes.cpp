/*
 * Wraps the member codec for whole buffers in memory, turning its NoMemory result into
 * std::bad_alloc, so that expandMember's false is left to mean an incomplete stream.
 */
#include "common/codec_bytes.h"

#include <new>

#include "archive/codec.h"

namespace tarnwick {

std::vector<uint8_t> codecStream(std::span<const uint8_t> input) {
  std::vector<uint8_t> stream;
  if (compressBytes(input, stream) == CodecResult::NoMemory) throw std::bad_alloc();
  return stream;
}

bool expandMember(std::span<const uint8_t> stream, std::vector<uint8_t>& out) {
  CodecResult result = expandBytes(stream, out);
  if (result == CodecResult::NoMemory) throw std::bad_alloc();
  return result == CodecResult::Done;
}

}  // namespace tarnwick
