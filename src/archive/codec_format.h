#pragma once
// The member codec's stream: LZ77 over a 21,903-byte history whose literals, copy lengths and
// distance classes share one adaptive Huffman code (code_tree.h). A copy symbol names a length of
// 3 to 64 and one of six distance classes; the distance's offset in its class follows as extra
// bits, least significant first. The stream has no header; it ends with the end symbol.
#include "archive/code_tree.h"

namespace tarnwick {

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

static_assert(FirstDistance[DistanceClasses - 1] + (1 << ExtraBits[DistanceClasses - 1]) - 1 == LastDistance);
static_assert(FirstCopySymbol + DistanceClasses * LengthsPerClass == CodeSymbolCount);

}  // namespace tarnwick
