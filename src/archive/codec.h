#pragma once
// The member codec: LZ77 over a 21,903-byte window whose literals, copy lengths and distance
// classes share one adaptive Huffman code. The stream has no header; it ends with an end symbol.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "process/load_failure.h"

namespace tarnwick {

// Expands the working file "temp" into the working file "temp2". A stream that ends before its
// end symbol fails with " UNEXPECTED END OF FILE" (status 1); `item` names what was expanded.
[[nodiscard]] LoadFailure expandWorkingFile(const std::string& item);
// The same, but a stream that would expand to more than `limit` bytes stops before it passes
// them: `tooLong` is then set. A compressed member can expand to hundreds of times its size.
[[nodiscard]] LoadFailure expandWorkingFileWithin(const std::string& item, uint64_t limit, bool& tooLong);
// Decodes one stream from `in` to `out`. A stream that ends before its end symbol prints
// " UNEXPECTED END OF FILE\n" on standard output and ends the program with status 1.
void expandStream(std::FILE* in, std::FILE* out);
// The same for the tools, which report failures themselves: false (with what was decoded written)
// when the stream ends before its end symbol. It never exits; like the two below it throws
// std::bad_alloc when the codec's tables can't be had.
bool expandFile(std::FILE* in, std::FILE* out);
// Encodes all of `in` as one stream on `out`.
void compressStream(std::FILE* in, std::FILE* out);

// The same codec on memory, for the tools and the tests. expandBytes returns false (and leaves
// `out` holding what was decoded) when the stream ends before its end symbol; it never exits.
std::vector<uint8_t> compressBytes(std::span<const uint8_t> input);
bool expandBytes(std::span<const uint8_t> stream, std::vector<uint8_t>& out);

// How the encoder judges an input from its first 67 bytes: raw data (a byte above 127 after the
// first three) searches less deeply; a word list (lines sharing their starts) searches only the
// nearest 16 distances until the output shows it compresses less than 2:1.
struct EncoderFlags {
  bool rawData;
  bool wordList;
};
EncoderFlags encoderFlags(std::span<const uint8_t> input);

}  // namespace tarnwick
