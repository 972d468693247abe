// The codec's encoder: a greedy LZ77 search with one position of look-ahead over hash chains of
// the window, its choices coded with the same model as the decoder reads them.
#include "archive/codec_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "archive/code_tree.h"
#include "archive/codec_format.h"

namespace tarnwick {

namespace {

// The encoder's choices.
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
  findCodePath(encoder.tree, symbol, code);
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
  updateCodeTree(encoder.tree, code);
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

}  // namespace

CodecResult encodeStream(InputBytes& input, ByteSink& sink) {
  std::unique_ptr<EncoderTables> tables(new (std::nothrow) EncoderTables());
  if (!tables) return CodecResult::NoMemory;
  Encoder encoder;
  encoder.tables = tables.get();
  encoder.writer.sink = &sink;
  initCodeTree(encoder.tree);
  bool ended = false;
  if (startEncoding(encoder, input, ended)) encodeWindow(encoder, input, ended);
  writeSymbol(encoder, EndSymbol);
  flushBits(encoder.writer);
  return CodecResult::Done;
}

EncoderFlags encoderFlags(std::span<const uint8_t> input) {
  std::vector<uint8_t> window(WindowBytes + MirrorBytes, 0);
  size_t stored = std::min(input.size(), size_t(MinCopy + PreloadBytes));
  std::copy_n(input.begin(), stored, window.begin());
  if (stored < MinCopy) return {false, false};
  return judgeInput(window.data(), int(stored));
}

}  // namespace tarnwick
