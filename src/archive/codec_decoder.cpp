// The codec's decoder: symbols read down the model's tree, literals and copies into a window
// that goes to the sink a chunk at a time.
#include "archive/codec_decoder.h"

#include <cstring>
#include <memory>
#include <new>

#include "archive/code_tree.h"
#include "archive/codec_format.h"

namespace tarnwick {

namespace {

// Walks from the root to a leaf, one bit a step, noting the path. -1 when the bits run out.
int readSymbol(const CodeTree& tree, BitReader& reader, CodePath& code) {
  uint64_t bits = reader.bits;
  int count = reader.count;
  unsigned node = CodeRoot;
  int level = 0;
  code.path[0] = CodeRoot;
  do {
    if (count == 0) {
      reader.bits = bits;
      reader.count = count;
      refill(reader);
      bits = reader.bits;
      count = reader.count;
      if (count == 0) return -1;
    }
    unsigned index = 2 * node + unsigned(bits >> 63);
    code.sibling[level] = tree.child[index ^ 1];
    node = tree.child[index];
    bits <<= 1;
    --count;
    code.path[++level] = uint16_t(node);
  } while (node < unsigned(CodeFirstLeaf));
  reader.bits = bits;
  reader.count = count;
  code.depth = level;
  return int(node) - CodeFirstLeaf;
}

// A copy's source ends at or before its destination starts, so it moves in 16-byte blocks; the
// bytes written past its end are overwritten by what follows.
void copyMatch(const uint8_t* source, uint8_t* destination, int length) {
  for (int done = 0; done < length; done += 16) {
    uint8_t block[16];
    std::memcpy(block, source + done, 16);
    std::memcpy(destination + done, block, 16);
  }
}

}  // namespace

// Output is decoded into one straight buffer: the last 21,903 bytes (zero at the start, like an
// unwritten window), then up to a chunk of new bytes, then room for a copy's overrun. When the
// chunk is full it goes to the sink and the history moves to the front.
CodecResult decodeStream(BitReader& reader, ByteSink& sink) {
  constexpr size_t BufferBytes = WindowBytes + OutputChunk + 2 * MaxCopy;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[BufferBytes]);
  if (!buffer) return CodecResult::NoMemory;
  uint8_t* const start = buffer.get() + WindowBytes;
  uint8_t* const chunkEnd = start + OutputChunk;
  std::memset(buffer.get(), 0, WindowBytes);
  uint8_t* out = start;

  CodeTree tree;
  initCodeTree(tree);
  CodePath code;
  for (;;) {
    if (reader.count < 32) refill(reader);
    int symbol = readSymbol(tree, reader, code);
    if (symbol < 0) break;
    updateCodeTree(tree, code);
    if (symbol < EndSymbol) {
      *out++ = uint8_t(symbol);
    } else if (symbol == EndSymbol) {
      return put(sink, start, size_t(out - start)) ? CodecResult::Done : CodecResult::TooLong;
    } else {
      int code = symbol - FirstCopySymbol;
      int range = code / LengthsPerClass;
      int length = code - LengthsPerClass * range + MinCopy;
      int extra = ExtraBits[range];
      if (reader.count < extra) refill(reader);
      if (reader.count < extra) break;
      unsigned value = reverseBits(unsigned(reader.bits >> (64 - extra)), extra);
      reader.bits <<= extra;
      reader.count -= extra;
      copyMatch(out - (FirstDistance[range] + int(value) + length), out, length);
      out += length;
    }
    if (out >= chunkEnd) {
      if (!put(sink, start, size_t(out - start))) return CodecResult::TooLong;
      std::memmove(buffer.get(), out - WindowBytes, WindowBytes);
      out = start;
    }
  }
  put(sink, start, size_t(out - start));
  return CodecResult::Truncated;
}

}  // namespace tarnwick
