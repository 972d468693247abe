// The member codec: LZ77 over a 21,903-byte history whose literals, copy lengths and distance
// classes share one adaptive Huffman code (code_tree.h). Encoder and decoder run the same model
// update after every symbol, so the code of a symbol depends on every symbol before it.
#include "archive/codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "archive/code_tree.h"
#include "process/fatal_exit.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {

// ---- The stream format ----------------------------------------------------------------------

constexpr int EndSymbol = 256;
constexpr int FirstCopySymbol = 257;
constexpr int LengthsPerClass = 62;  // copy lengths 3 to 64 in each distance class
constexpr int MinCopy = 3;
constexpr int MaxCopy = 64;
constexpr int DistanceClasses = 6;
constexpr int ExtraBits[DistanceClasses] = {4, 6, 8, 10, 12, 14};
constexpr int FirstDistance[DistanceClasses] = {0, 16, 80, 336, 1360, 5456};
constexpr int LastDistance = 21839;
constexpr int WindowBytes = LastDistance + MaxCopy;  // 21,903: the farthest copy source
// The longest root-to-leaf path: every internal node on it, then the leaf.
constexpr int MaxPathNodes = CodeFirstLeaf;

static_assert(FirstDistance[DistanceClasses - 1] + (1 << ExtraBits[DistanceClasses - 1]) - 1 == LastDistance);
static_assert(FirstCopySymbol + DistanceClasses * LengthsPerClass == CodeSymbolCount);

// ---- The encoder's choices ------------------------------------------------------------------

constexpr int HashKeys = 16384;
constexpr int PrefixKeyBits = 15;
constexpr int PrefixKeys = 1 << PrefixKeyBits;
constexpr int PreloadBytes = 64;         // look-ahead read before coding starts
constexpr int WordListScanEnd = 66;      // line starts examined for the word-list test
constexpr int WordListSharedBytes = 16;  // shared line-start bytes above this: a word list
constexpr int WordListFarthest = 15;     // a word list searches no farther than this
constexpr int TextDepth = 1000, TextNextDepth = 50;
constexpr int RawDepth = 200, RawNextDepth = 20;
constexpr int TextShortCopyFarthest = 1359;  // a 3-byte copy must lie within class 3 ...
constexpr int RawShortCopyFarthest = 5455;   // ... or within class 4 for raw data
// The first bytes of the window are repeated after its end, so a match or a hash key that runs
// over the end reads on without wrapping.
constexpr int MirrorBytes = MaxCopy;

constexpr size_t StreamChunk = size_t(1) << 16;
constexpr size_t OutputChunk = size_t(1) << 17;

enum class Outcome { Done, Truncated, NoMemory, TooLong };

// ---- The model ------------------------------------------------------------------------------

void initTree(CodeTree& tree) {
  std::memset(&tree, 0, sizeof tree);
  for (int node = 2; node <= CodeNodeCount; ++node) {
    tree.child[node] = uint16_t(node);
    tree.slot[node] = uint16_t(node);
    tree.freq[node] = 1;
  }
}

unsigned siblingOf(const CodeTree& tree, unsigned node) { return tree.child[tree.slot[node] ^ 1]; }

void halveFrequencies(CodeTree& tree) {
  for (int node = 1; node <= CodeNodeCount; ++node) tree.freq[node] = int16_t(tree.freq[node] >> 1);
}

// Halves everything when the root has just become exactly 2000; true when it did.
bool halveAtLimit(CodeTree& tree) {
  if (tree.freq[CodeRoot] != HalvingFrequency) return false;
  halveFrequencies(tree);
  return true;
}

// The path of one symbol: path[0] is the root, path[depth] the leaf, and sibling[j] the other
// child of path[j] (the sibling of path[j + 1]) as the path was taken.
struct CodePath {
  uint16_t path[MaxPathNodes + 1];
  uint16_t sibling[MaxPathNodes];
  int depth;
};

// Makes path[level] and every node above it the sum of its two children. The sums wrap at 16
// bits; adding in int and storing the low 16 bits gives the same values.
bool sumPath(CodeTree& tree, const uint16_t* path, int level) {
  unsigned node = path[level];
  int sum = tree.freq[tree.child[2 * node]] + tree.freq[tree.child[2 * node + 1]];
  tree.freq[node] = int16_t(sum);
  for (int j = level - 1; j >= 0; --j) {
    sum += tree.freq[siblingOf(tree, path[j + 1])];
    tree.freq[path[j]] = int16_t(sum);
  }
  return halveAtLimit(tree);
}

// The update after a symbol. The leaf's count goes up and the sums along its path are made
// again; then, from the leaf upwards, a node that outweighs its parent's sibling trades places
// with it and the sums are made again from its old parent.
//
// Two facts keep this cheap. The exchanges only move nodes below the level being looked at, so
// the ancestors on the path (and the siblings noted above them) stay as they were. And once the
// path holds true sums, an exchange changes only the old parent's sum: the grandparent loses the
// uncle's weight on one side and gains the same on the other, so nothing above it changes and
// the root cannot newly reach 2000. Only after a halving, which breaks the sums, is the whole
// path made again.
void updateModel(CodeTree& tree, const CodePath& code) {
  const uint16_t* path = code.path;
  const int depth = code.depth;
  unsigned leaf = path[depth];
  tree.freq[leaf] = int16_t(tree.freq[leaf] + 1);
  if (depth == 1) return;
  int sum = tree.freq[leaf];
  for (int j = depth - 1; j >= 0; --j) {
    sum += tree.freq[code.sibling[j]];
    tree.freq[path[j]] = int16_t(sum);
  }
  bool trueSums = !halveAtLimit(tree);
  for (int level = depth; level >= 2; --level) {
    unsigned a = path[level];
    unsigned uncle = code.sibling[level - 2];
    if (tree.freq[a] <= tree.freq[uncle]) continue;
    unsigned slotOfA = tree.slot[a];
    unsigned uncleSlot = tree.slot[uncle];
    tree.child[uncleSlot] = uint16_t(a);
    tree.slot[a] = uint16_t(uncleSlot);
    tree.child[slotOfA] = uint16_t(uncle);
    tree.slot[uncle] = uint16_t(slotOfA);
    unsigned parent = path[level - 1];
    if (trueSums)
      tree.freq[parent] = int16_t(tree.freq[tree.child[2 * parent]] + tree.freq[tree.child[2 * parent + 1]]);
    else
      trueSums = !sumPath(tree, path, level - 1);
  }
}

// The path from the root down to the leaf of `symbol`, found by climbing from the leaf.
void pathOf(const CodeTree& tree, int symbol, CodePath& code) {
  uint16_t climbed[MaxPathNodes + 1];
  int depth = 0;
  for (unsigned node = unsigned(symbol + CodeFirstLeaf); node != CodeRoot; node = tree.slot[node] >> 1)
    climbed[depth++] = uint16_t(node);
  code.path[0] = CodeRoot;
  for (int level = 1; level <= depth; ++level) {
    unsigned node = climbed[depth - level];
    code.path[level] = uint16_t(node);
    code.sibling[level - 1] = uint16_t(siblingOf(tree, node));
  }
  code.depth = depth;
}

// ---- Bit input and output -------------------------------------------------------------------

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
constexpr ReversedBytes Reversed;

// The low `count` bits of `value` (count at most 16) in the opposite order. Distance bits travel
// least significant first while codes travel top bit first.
unsigned reverseBits(unsigned value, int count) {
  unsigned reversed = unsigned(Reversed.table[value & 0xFF]) << 8 | Reversed.table[(value >> 8) & 0xFF];
  return reversed >> (16 - count);
}

uint64_t loadBigEndian64(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// Bytes to read: a span, or a file read in chunks into `buffer`.
struct InputBytes {
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  std::FILE* file = nullptr;
  std::unique_ptr<uint8_t[]> buffer;
};

bool attachFile(InputBytes& input, std::FILE* file) {
  input.buffer.reset(new (std::nothrow) uint8_t[StreamChunk]);
  input.file = file;
  input.next = input.end = input.buffer.get();
  return input.buffer != nullptr;
}

// Keeps the unread bytes and appends the file's next ones; false when the file has no more.
bool fetchInput(InputBytes& input) {
  if (!input.file) return false;
  size_t kept = size_t(input.end - input.next);
  if (kept) std::memmove(input.buffer.get(), input.next, kept);
  size_t got = std::fread(input.buffer.get() + kept, 1, StreamChunk - kept, input.file);
  input.next = input.buffer.get();
  input.end = input.next + kept + got;
  if (got == 0) input.file = nullptr;
  return got != 0;
}

int nextByte(InputBytes& input) {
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

// Tops the reader up to at least 56 bits, or to what the input has left.
void refill(BitReader& reader) {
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

// Where finished bytes go: a file or a vector.
struct ByteSink {
  std::FILE* file = nullptr;
  std::vector<uint8_t>* bytes = nullptr;
  uint64_t room = UINT64_MAX;  // bytes it still takes
};

// False, putting nothing, when the bytes do not fit the sink's room.
bool put(ByteSink& sink, const uint8_t* data, size_t length) {
  if (length > sink.room) return false;
  sink.room -= length;
  if (length == 0) return true;
  if (sink.file)
    std::fwrite(data, 1, length, sink.file);
  else
    sink.bytes->insert(sink.bytes->end(), data, data + length);
  return true;
}

// Codes and values go in top bit first; whole bytes leave as soon as 32 bits are pending.
struct BitWriter {
  uint64_t pending = 0;
  int pendingCount = 0;
  uint64_t bitsWritten = 0;  // every bit put, so the bytes written are bitsWritten / 8
  std::vector<uint8_t> bytes;
  ByteSink* sink = nullptr;
};

void putBits(BitWriter& writer, uint32_t value, int count) {  // count 1 to 32
  writer.pending = writer.pending << count | value;
  writer.pendingCount += count;
  writer.bitsWritten += uint64_t(count);
  if (writer.pendingCount < 32) return;
  writer.pendingCount -= 32;
  uint32_t word = uint32_t(writer.pending >> writer.pendingCount);
  for (int shift = 24; shift >= 0; shift -= 8) writer.bytes.push_back(uint8_t(word >> shift));
  if (writer.bytes.size() >= OutputChunk) {
    put(*writer.sink, writer.bytes.data(), writer.bytes.size());
    writer.bytes.clear();
  }
}

// Writes the pending bits, the last ones at the top of a byte with zeros below.
void flushBits(BitWriter& writer) {
  for (; writer.pendingCount >= 8; writer.pendingCount -= 8)
    writer.bytes.push_back(uint8_t(writer.pending >> (writer.pendingCount - 8)));
  if (writer.pendingCount > 0) writer.bytes.push_back(uint8_t(writer.pending << (8 - writer.pendingCount)));
  writer.pendingCount = 0;
  put(*writer.sink, writer.bytes.data(), writer.bytes.size());
  writer.bytes.clear();
}

// ---- Decoder --------------------------------------------------------------------------------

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

// Output is decoded into one straight buffer: the last 21,903 bytes (zero at the start, like an
// unwritten window), then up to a chunk of new bytes, then room for a copy's overrun. When the
// chunk is full it goes to the sink and the history moves to the front.
Outcome decode(BitReader& reader, ByteSink& sink) {
  constexpr size_t BufferBytes = WindowBytes + OutputChunk + 2 * MaxCopy;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[BufferBytes]);
  if (!buffer) return Outcome::NoMemory;
  uint8_t* const start = buffer.get() + WindowBytes;
  uint8_t* const chunkEnd = start + OutputChunk;
  std::memset(buffer.get(), 0, WindowBytes);
  uint8_t* out = start;

  CodeTree tree;
  initTree(tree);
  CodePath code;
  for (;;) {
    if (reader.count < 32) refill(reader);
    int symbol = readSymbol(tree, reader, code);
    if (symbol < 0) break;
    updateModel(tree, code);
    if (symbol < EndSymbol) {
      *out++ = uint8_t(symbol);
    } else if (symbol == EndSymbol) {
      return put(sink, start, size_t(out - start)) ? Outcome::Done : Outcome::TooLong;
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
      if (!put(sink, start, size_t(out - start))) return Outcome::TooLong;
      std::memmove(buffer.get(), out - WindowBytes, WindowBytes);
      out = start;
    }
  }
  put(sink, start, size_t(out - start));
  return Outcome::Truncated;
}

// ---- Encoder --------------------------------------------------------------------------------

// The hash chains. Every position from the oldest one still in the window to the newest one
// added is "live"; a position leaves as the insert position overwrites it, always the oldest
// first. Instead of unlinking it, a chain walk checks each link: a live entry has an age (its
// distance back from the newest added position) below the number of live entries, older than
// the entry before it, and the chain's own key. A link that fails leads to a reused or dead
// position, and everything after it on the chain is dead too.
//
// Beside the chains of three-byte keys run chains of four-byte prefixes. Every match longer than
// three bytes is among the entries that share the four bytes, so a search walks those first and
// only falls back to the key's chain when none of them gives a copy of four bytes or more. The
// search depth counts entries of the key's chain; `rank` says how far along its chain an entry
// stands (keyAdds[k] - rank[q] newer entries came after it).
struct EncoderTables {
  uint8_t window[WindowBytes + MirrorBytes];
  uint16_t head[HashKeys];          // the newest position added with each key
  uint16_t keyAdds[HashKeys];       // positions added with each key, modulo 2^16
  uint16_t succ[WindowBytes];       // the key's head when the position was added
  uint16_t rank[WindowBytes];       // keyAdds of its key just after it was added
  uint16_t prefixHead[PrefixKeys];  // the same for the four-byte prefixes
  uint16_t prefixSucc[WindowBytes];
};

struct Encoder {
  EncoderTables* tables = nullptr;
  CodeTree tree;
  CodePath code;
  BitWriter writer;
  int insert = 0;  // where the next input byte is stored
  int newest = 0;  // the position added last
  int live = 0;    // positions in the chains
  bool rawData = false;
  bool wordList = false;
  uint64_t taken = 0;
};

void storeByte(EncoderTables& tables, int position, uint8_t byte) {
  tables.window[position] = byte;
  if (position < MirrorBytes) tables.window[WindowBytes + position] = byte;
}

int wrapPosition(int position) { return position >= WindowBytes ? position - WindowBytes : position; }

uint32_t load32(const uint8_t* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// The first three bytes of a position, lowest first (the window is little-endian on load).
unsigned hashKey(uint32_t bytes) {
  return ((bytes & 0xFF) ^ ((bytes >> 4) & 0xFF0) ^ ((bytes >> 8) & 0xFF00)) & (HashKeys - 1);
}
unsigned prefixKey(uint32_t bytes) { return (bytes * 2654435761u) >> (32 - PrefixKeyBits); }

void addToChains(Encoder& encoder, int position) {
  EncoderTables& tables = *encoder.tables;
  uint32_t bytes = load32(tables.window + position);
  unsigned key = hashKey(bytes);
  tables.succ[position] = tables.head[key];
  tables.head[key] = uint16_t(position);
  tables.rank[position] = ++tables.keyAdds[key];
  unsigned prefix = prefixKey(bytes);
  tables.prefixSucc[position] = tables.prefixHead[prefix];
  tables.prefixHead[prefix] = uint16_t(position);
  encoder.newest = position;
  ++encoder.live;
}

// The age of a live position q (0 for the newest); anything not below `live` is not in a chain.
int ageOf(const Encoder& encoder, int q) {
  int age = encoder.newest - q;
  return age < 0 ? age + WindowBytes : age;
}

// How many bytes at p and q agree, up to `limit` (at most 64; the mirror makes both runs
// contiguous).
int matchLength(const uint8_t* window, int p, int q, int limit) {
  static_assert(std::endian::native == std::endian::little);
  int length = 0;
  for (; length + 8 <= limit; length += 8) {
    uint64_t a, b;
    std::memcpy(&a, window + p + length, 8);
    std::memcpy(&b, window + q + length, 8);
    if (a != b) return length + std::countr_zero(a ^ b) / 8;
  }
  while (length < limit && window[p + length] == window[q + length]) ++length;
  return length;
}

struct Match {
  int length = 0;
  int distance = 0;
};

struct Search {
  int p;        // the position searched for, below 21,903
  int longest;  // no match can be longer: 64, or less near the insert position
  int depth;
  int shortCopyFarthest;
};

// A candidate q measured against p: the match ends at `longest` and before reaching p.
inline Match measure(const uint8_t* window, const Search& search, int q) {
  int span = search.p - q;
  if (span < 0) span += WindowBytes;
  int length = matchLength(window, search.p, q, std::min(search.longest, span));
  return {length, span - length};
}

bool usable(const Search& search, Match match, Match best) {
  return match.length > best.length && match.distance <= LastDistance &&
         (match.length > MinCopy || match.distance <= search.shortCopyFarthest);
}

// The key's chain, most recent first, exactly as deep as `depth`: the first match of the
// greatest usable length wins. A word list gives up at the first candidate farther than 15 that
// passes the quick test of the byte after the best length.
Match searchKeyChain(const Encoder& encoder, const Search& search, int stopAt) {
  const EncoderTables& tables = *encoder.tables;
  const uint8_t* window = tables.window;
  const int p = search.p;
  const unsigned key = hashKey(load32(window + p));
  Match best;
  int examined = 0;
  int previousAge = -1;
  for (int q = tables.head[key];; q = tables.succ[q]) {
    int age = ageOf(encoder, q);
    if (age <= previousAge || age >= encoder.live || hashKey(load32(window + q)) != key) break;
    previousAge = age;
    if (++examined > search.depth) break;
    if (window[p + best.length] != window[q + best.length]) continue;
    Match match = measure(window, search, q);
    if (encoder.wordList && match.distance > WordListFarthest) break;
    if (usable(search, match, best)) {
      best = match;
      if (best.length >= stopAt) break;  // nothing later can be longer
    }
  }
  return best;
}

// The same search over the entries that share p's first four bytes, which hold every match of
// four bytes or more; it stops where the key chain's depth ends.
Match searchPrefixChain(const Encoder& encoder, const Search& search) {
  const EncoderTables& tables = *encoder.tables;
  const uint8_t* window = tables.window;
  const uint32_t bytes = load32(window + search.p);
  const unsigned key = hashKey(bytes);
  const unsigned prefix = prefixKey(bytes);
  Match best;
  int ending = 0;  // where the four bytes compared before measuring start
  int previousAge = -1;
  for (int q = tables.prefixHead[prefix];; q = tables.prefixSucc[q]) {
    int age = ageOf(encoder, q);
    if (age <= previousAge || age >= encoder.live) break;
    uint32_t candidate = load32(window + q);
    if (candidate != bytes) {
      if (prefixKey(candidate) != prefix) break;
      previousAge = age;
      continue;
    }
    previousAge = age;
    if (uint16_t(tables.keyAdds[key] - tables.rank[q]) >= search.depth) break;
    // Only a candidate that also agrees in the four bytes up to the best length's end can beat it.
    if (load32(window + search.p + ending) != load32(window + q + ending)) continue;
    Match match = measure(window, search, q);
    if (usable(search, match, best)) {
      best = match;
      if (best.length == search.longest) break;
      ending = best.length - 3;
    }
  }
  return best;
}

// The longest usable match for position p among the first `depth` entries of its key's chain,
// most recent first; among equal lengths the first found wins.
Match longestMatch(const Encoder& encoder, int p, int depth) {
  if (p == WindowBytes) p = 0;
  int toInsert = encoder.insert - p;
  if (toInsert < 0) toInsert += WindowBytes;
  Search search{p, std::min(MaxCopy, toInsert), depth, encoder.rawData ? RawShortCopyFarthest : TextShortCopyFarthest};
  if (search.longest == 0) return {};
  if (encoder.wordList || search.longest <= MinCopy) return searchKeyChain(encoder, search, search.longest);
  Match best = searchPrefixChain(encoder, search);
  if (best.length > MinCopy) return best;
  // No copy of four bytes or more: the best is a three-byte copy, the first usable one.
  return searchKeyChain(encoder, search, MinCopy);
}

void writeSymbol(Encoder& encoder, int symbol) {
  CodePath& code = encoder.code;
  pathOf(encoder.tree, symbol, code);
  uint32_t bits = 0;
  int bitCount = 0;
  for (int level = 1; level <= code.depth; ++level) {
    bits = bits << 1 | (encoder.tree.slot[code.path[level]] & 1);
    if (++bitCount == 32) {
      putBits(encoder.writer, bits, 32);
      bits = 0;
      bitCount = 0;
    }
  }
  if (bitCount) putBits(encoder.writer, bits, bitCount);
  updateModel(encoder.tree, code);
}

void writeCopy(Encoder& encoder, Match match) {
  int range = 0;
  while (FirstDistance[range] + (1 << ExtraBits[range]) - 1 < match.distance) ++range;
  writeSymbol(encoder, FirstCopySymbol + match.length - MinCopy + LengthsPerClass * range);
  int extra = ExtraBits[range];
  putBits(encoder.writer, reverseBits(unsigned(match.distance - FirstDistance[range]), extra), extra);
}

// The word-list test over the window as preloaded (positions past the input are zero): how many
// bytes each line start shares with the line start before it.
EncoderFlags judgeInput(const uint8_t* window, int stored) {
  EncoderFlags flags{false, false};
  for (int position = MinCopy; position < stored; ++position)
    if (window[position] > 127) flags.rawData = true;
  uint64_t shared = 0;
  int previous = 0;
  for (int k = 1; k <= WordListScanEnd; ++k) {
    if (window[k - 1] != '\n') continue;
    // Ends within one turn of the window: a window that repeated itself at a shift of at most 66
    // would be all zeros, yet it holds a line feed.
    for (int i = previous, j = k; window[i] == window[j]; i = wrapPosition(i + 1), j = wrapPosition(j + 1)) ++shared;
    previous = k;
  }
  flags.wordList = shared > WordListSharedBytes;
  return flags;
}

// Returns false only when the input is empty or shorter than three bytes (the stream is then
// finished).
bool startEncoding(Encoder& encoder, InputBytes& input, bool& ended) {
  EncoderTables& tables = *encoder.tables;
  for (int position = 0; position < MinCopy; ++position) {
    int byte = nextByte(input);
    if (byte < 0) return false;
    writeSymbol(encoder, byte);
    ++encoder.taken;
    storeByte(tables, position, uint8_t(byte));
  }
  encoder.insert = MinCopy;
  while (encoder.insert < MinCopy + PreloadBytes) {
    int byte = nextByte(input);
    if (byte < 0) {
      ended = true;
      break;
    }
    storeByte(tables, encoder.insert++, uint8_t(byte));
    ++encoder.taken;
  }
  EncoderFlags flags = judgeInput(tables.window, encoder.insert);
  encoder.rawData = flags.rawData;
  encoder.wordList = flags.wordList;
  return true;
}

void encodeWindow(Encoder& encoder, InputBytes& input, bool ended) {
  EncoderTables& tables = *encoder.tables;
  const int depth = encoder.rawData ? RawDepth : TextDepth;
  const int nextDepth = encoder.rawData ? RawNextDepth : TextNextDepth;
  int n = MinCopy;
  int add = 0;
  int copyLeft = 0;
  bool chainsFull = false;
  while (n != encoder.insert) {
    if (encoder.wordList && encoder.taken % 64 == 0 &&
        encoder.taken / (encoder.writer.bitsWritten / 8) < 2)  // three literals are out already
      encoder.wordList = false;
    if (chainsFull) --encoder.live;  // the insert position's old entry leaves
    addToChains(encoder, add);
    if (copyLeft) {
      if (--copyLeft == 1) copyLeft = 0;
    } else {
      Match next = longestMatch(encoder, n + 1, nextDepth);
      Match here = longestMatch(encoder, n, depth);
      if (here.length >= MinCopy && here.length >= next.length) {
        writeCopy(encoder, here);
        copyLeft = here.length;
      } else {
        writeSymbol(encoder, tables.window[n]);
      }
    }
    n = wrapPosition(n + 1);
    add = wrapPosition(add + 1);
    if (ended) continue;
    int byte = nextByte(input);
    if (byte < 0) {
      ended = true;
      chainsFull = false;
      continue;
    }
    storeByte(tables, encoder.insert++, uint8_t(byte));
    ++encoder.taken;
    if (encoder.insert == WindowBytes) {
      encoder.insert = 0;
      chainsFull = true;
    }
  }
}

Outcome encode(InputBytes& input, ByteSink& sink) {
  std::unique_ptr<EncoderTables> tables(new (std::nothrow) EncoderTables());
  if (!tables) return Outcome::NoMemory;
  Encoder encoder;
  encoder.tables = tables.get();
  encoder.writer.sink = &sink;
  initTree(encoder.tree);
  bool ended = false;
  if (startEncoding(encoder, input, ended)) encodeWindow(encoder, input, ended);
  writeSymbol(encoder, EndSymbol);
  flushBits(encoder.writer);
  return Outcome::Done;
}

[[noreturn]] void failCodec(const char* message) {
  std::printf("%s\n", message);
  fatalExit(1);
}

constexpr const char* UnexpectedEnd = " UNEXPECTED END OF FILE";
constexpr const char* NoCodecMemory = "Error allocating memory";

void endOnFailure(Outcome outcome) {
  if (outcome == Outcome::Truncated) failCodec(UnexpectedEnd);
  if (outcome == Outcome::NoMemory) failCodec(NoCodecMemory);
}

}  // namespace

void initCodeTree(CodeTree& tree) { initTree(tree); }

void updateCodeTree(CodeTree& tree, int symbol) {
  CodePath code;
  pathOf(tree, symbol, code);
  updateModel(tree, code);
}

namespace {

Outcome expandBetweenFiles(std::FILE* in, std::FILE* out, uint64_t limit = UINT64_MAX) {
  BitReader reader;
  if (!attachFile(reader.input, in)) return Outcome::NoMemory;
  ByteSink sink{out, nullptr, limit};
  return decode(reader, sink);
}

}  // namespace

void expandStream(std::FILE* in, std::FILE* out) { endOnFailure(expandBetweenFiles(in, out)); }

bool expandFile(std::FILE* in, std::FILE* out) {
  Outcome outcome = expandBetweenFiles(in, out);
  if (outcome == Outcome::NoMemory) throw std::bad_alloc();
  return outcome == Outcome::Done;
}

void compressStream(std::FILE* in, std::FILE* out) {
  InputBytes input;
  if (!attachFile(input, in)) throw std::bad_alloc();
  ByteSink sink{out, nullptr};
  if (encode(input, sink) == Outcome::NoMemory) throw std::bad_alloc();
}

LoadFailure expandWorkingFileWithin(const std::string& item, uint64_t limit, bool& tooLong) {
  tooLong = false;
  std::string tempPath = workingFile("temp");
  std::string temp2Path = workingFile("temp2");
  std::FILE* in = openWorkingFile(tempPath);
  if (!in) return loadFailure(item, "Cannot open the working file temp for expanding.");
  std::FILE* out = createWorkingFile(temp2Path);
  if (!out) {
    std::fclose(in);
    return loadFailure(item, "Cannot create the working file temp2.");
  }
  // The stream moves in the codec's own large chunks; stdio's buffers would only copy them again.
  std::setvbuf(in, nullptr, _IONBF, 0);
  std::setvbuf(out, nullptr, _IONBF, 0);
  Outcome outcome = expandBetweenFiles(in, out, limit);
  bool written = closeWorkingFile(out);
  std::fclose(in);
  tooLong = outcome == Outcome::TooLong;
  if (outcome == Outcome::Truncated) return loadFailure(item, UnexpectedEnd, 1, false, false);
  if (outcome == Outcome::NoMemory) return loadFailure(item, NoCodecMemory, 1, false, false);
  if (!written && !tooLong) return loadFailure(item, "Cannot write the working file temp2.");
  return {};
}

LoadFailure expandWorkingFile(const std::string& item) {
  bool tooLong = false;
  return expandWorkingFileWithin(item, UINT64_MAX, tooLong);
}

std::vector<uint8_t> compressBytes(std::span<const uint8_t> input) {
  InputBytes source;
  source.next = input.data();
  source.end = input.data() + input.size();
  std::vector<uint8_t> stream;
  ByteSink sink{nullptr, &stream};
  if (encode(source, sink) == Outcome::NoMemory) throw std::bad_alloc();
  return stream;
}

bool expandBytes(std::span<const uint8_t> stream, std::vector<uint8_t>& out) {
  BitReader reader;
  reader.input.next = stream.data();
  reader.input.end = stream.data() + stream.size();
  out.clear();
  ByteSink sink{nullptr, &out};
  Outcome outcome = decode(reader, sink);
  if (outcome == Outcome::NoMemory) throw std::bad_alloc();
  return outcome == Outcome::Done;
}

EncoderFlags encoderFlags(std::span<const uint8_t> input) {
  std::vector<uint8_t> window(WindowBytes + MirrorBytes, 0);
  size_t stored = std::min(input.size(), size_t(MinCopy + PreloadBytes));
  std::copy_n(input.begin(), stored, window.begin());
  if (stored < MinCopy) return {false, false};
  return judgeInput(window.data(), int(stored));
}

}  // namespace tarnwick
