// The codec's entry points: the decoder and the encoder between files or on memory.
#include "archive/codec.h"

#include <new>

#include "archive/codec_decoder.h"
#include "archive/codec_encoder.h"

namespace tarnwick {

namespace {

// A vector sink that can't grow is the same failure as tables that can't be had.
template <typename Run>
CodecResult inMemory(Run run) {
  try {
    return run();
  } catch (const std::bad_alloc&) { return CodecResult::NoMemory; }
}

}  // namespace

CodecResult expandStream(std::FILE* in, std::FILE* out, uint64_t limit) {
  BitReader reader;
  if (!attachFile(reader.input, in)) return CodecResult::NoMemory;
  ByteSink sink{out, nullptr, limit};
  return decodeStream(reader, sink);
}

CodecResult compressStream(std::FILE* in, std::FILE* out) {
  InputBytes input;
  if (!attachFile(input, in)) return CodecResult::NoMemory;
  ByteSink sink{out, nullptr};
  return encodeStream(input, sink);
}

CodecResult expandBytes(std::span<const uint8_t> stream, std::vector<uint8_t>& out) {
  out.clear();
  return inMemory([&] {
    BitReader reader;
    reader.input.next = stream.data();
    reader.input.end = stream.data() + stream.size();
    ByteSink sink{nullptr, &out};
    return decodeStream(reader, sink);
  });
}

CodecResult compressBytes(std::span<const uint8_t> input, std::vector<uint8_t>& stream) {
  stream.clear();
  return inMemory([&] {
    InputBytes source;
    source.next = input.data();
    source.end = input.data() + input.size();
    ByteSink sink{nullptr, &stream};
    return encodeStream(source, sink);
  });
}

}  // namespace tarnwick
