#pragma once
// The codec's bit streams: bytes in from a span or a file, bits out of them top bit first, and
// bits back into bytes for a file or a vector. The calls made once a symbol or a byte are inline.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tarnwick {

constexpr size_t StreamChunk = size_t(1) << 16;  // what a file is read in
constexpr size_t OutputChunk = size_t(1) << 17;  // what goes to a sink at once

constexpr uint8_t reversedByte(unsigned byte) {
  unsigned reversed = 0;
  for (int bit = 0; bit < 8; ++bit) reversed |= ((byte >> bit) & 1) << (7 - bit);
  return uint8_t(reversed);
}
struct ReversedBytes {
  uint8_t table[256];
  constexpr ReversedBytes() : table() {
    for (unsigned byte = 0; byte < 256; ++byte) table[byte] = reversedByte(byte);
  }
};
inline constexpr ReversedBytes Reversed;

// The low `count` bits of `value` (count at most 16) in the opposite order. Distance bits travel
// least significant first while codes travel top bit first.
inline unsigned reverseBits(unsigned value, int count) {
  unsigned reversed = unsigned(Reversed.table[value & 0xFF]) << 8 | Reversed.table[(value >> 8) & 0xFF];
  return reversed >> (16 - count);
}

// ---- Input ----------------------------------------------------------------------------------

// Bytes to read: a span, or a file read in chunks into `buffer`.
struct InputBytes {
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  std::FILE* file = nullptr;
  std::unique_ptr<uint8_t[]> buffer;
};

// False when the chunk buffer can't be had.
[[nodiscard]] bool attachFile(InputBytes& input, std::FILE* file);
// Keeps the unread bytes and appends the file's next ones; false when the file has no more.
bool fetchInput(InputBytes& input);

inline int nextByte(InputBytes& input) {
  if (input.next == input.end && !fetchInput(input)) return -1;
  return *input.next++;
}

// Bits are handed out from the top of `bits`; `count` of them are valid. Below them the word may
// already hold the start of the next unread byte, which a refill puts there again unchanged.
struct BitReader {
  InputBytes input;
  uint64_t bits = 0;
  int count = 0;
};

inline uint64_t loadBigEndian64(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// Tops the reader up to at least 56 bits, or to what the input has left.
inline void refill(BitReader& reader) {
  InputBytes& input = reader.input;
  if (input.end - input.next < 8) fetchInput(input);
  if (input.end - input.next >= 8) {
    reader.bits |= loadBigEndian64(input.next) >> reader.count;
    input.next += (63 - reader.count) >> 3;
    reader.count |= 56;
    return;
  }
  while (reader.count <= 56 && input.next < input.end) {
    reader.bits |= uint64_t(*input.next++) << (56 - reader.count);
    reader.count += 8;
  }
}

// ---- Output ---------------------------------------------------------------------------------

// Where finished bytes go: a file or a vector.
struct ByteSink {
  std::FILE* file = nullptr;
  std::vector<uint8_t>* bytes = nullptr;
  uint64_t room = UINT64_MAX;  // bytes it still takes
};

// False, putting nothing, when the bytes do not fit the sink's room. A vector that can't grow
// throws std::bad_alloc; the codec's entry points turn that into their result.
bool put(ByteSink& sink, const uint8_t* data, size_t length);

// Codes and values go in top bit first; whole bytes leave as soon as 32 bits are pending.
struct BitWriter {
  uint64_t pending = 0;
  int pendingCount = 0;
  uint64_t bitsWritten = 0;  // every bit put, so the bytes written are bitsWritten / 8
  std::vector<uint8_t> bytes;
  ByteSink* sink = nullptr;
};

// Hands a full chunk of written bytes to the sink.
void passOnBytes(BitWriter& writer);

inline void putBits(BitWriter& writer, uint32_t value, int count) {  // count 1 to 32
  writer.pending = writer.pending << count | value;
  writer.pendingCount += count;
  writer.bitsWritten += uint64_t(count);
  if (writer.pendingCount < 32) return;
  writer.pendingCount -= 32;
  uint32_t word = uint32_t(writer.pending >> writer.pendingCount);
  for (int shift = 24; shift >= 0; shift -= 8) writer.bytes.push_back(uint8_t(word >> shift));
  if (writer.bytes.size() >= OutputChunk) passOnBytes(writer);
}

// Writes the pending bits, the last ones at the top of a byte with zeros below.
void flushBits(BitWriter& writer);

}  // namespace tarnwick
