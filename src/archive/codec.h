#pragma once
// The member codec: LZ77 over a 21,903-byte window whose literals, copy lengths and distance
// classes share one adaptive Huffman code. The stream has no header; it ends with an end symbol.
// Every call answers with a CodecResult and nothing else: it neither prints, nor exits, nor
// throws; the caller words a failure.
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace tarnwick {

enum class CodecResult {
  Done,
  Truncated,  // the stream ends before its end symbol; what was decoded is written
  NoMemory,   // the codec's tables or the output's memory can't be had
  TooLong,    // the stream would expand past the limit; nothing past it is written
};

// Decodes one stream from `in` to `out`, writing at most `limit` bytes.
[[nodiscard]] CodecResult expandStream(std::FILE* in, std::FILE* out, uint64_t limit = UINT64_MAX);
// Encodes all of `in` as one stream on `out`.
[[nodiscard]] CodecResult compressStream(std::FILE* in, std::FILE* out);

// The same codec on memory. `out` and `stream` are replaced by what was decoded or encoded.
[[nodiscard]] CodecResult expandBytes(std::span<const uint8_t> stream, std::vector<uint8_t>& out);
[[nodiscard]] CodecResult compressBytes(std::span<const uint8_t> input, std::vector<uint8_t>& stream);

// How the encoder judges an input from its first 67 bytes: raw data (a byte above 127 after the
// first three) searches less deeply; a word list (lines sharing their starts) searches only the
// nearest 16 distances until the output shows it compresses less than 2:1.
struct EncoderFlags {
  bool rawData;
  bool wordList;
};
EncoderFlags encoderFlags(std::span<const uint8_t> input);

}  // namespace tarnwick
