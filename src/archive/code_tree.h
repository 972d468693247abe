#pragma once
// The codec's adaptive Huffman tree, open to the tests. The codec itself (codec.cpp) drives it;
// nothing else in the viewer needs it.
#include <cstdint>

namespace tarnwick {

constexpr int CodeSymbolCount = 629;  // 256 literals, the end symbol, 372 copy symbols
constexpr int CodeRoot = 1;
constexpr int CodeFirstLeaf = 629;  // symbol s is node s + 629; nodes 1 to 628 are internal
constexpr int CodeNodeCount = 1257;
constexpr int16_t HalvingFrequency = 2000;

// Nodes are numbered 1 to 1257. The children of internal node i are child[2i] (left) and
// child[2i + 1] (right); slot[n] is where node n stands in `child`, so its parent is slot[n] / 2
// and it is a right child when slot[n] is odd. freq entries are signed 16-bit and wrap.
struct CodeTree {
  uint16_t child[2 * CodeFirstLeaf];
  uint16_t slot[CodeNodeCount + 1];
  int16_t freq[CodeNodeCount + 1];
};

// The initial tree: node i has children 2i and 2i + 1, every frequency but the root's is 1.
void initCodeTree(CodeTree& tree);
// The model update after symbol `symbol` has been coded.
void updateCodeTree(CodeTree& tree, int symbol);

}  // namespace tarnwick
