#pragma once
// The codec's model: one adaptive Huffman tree over the literals, the end symbol and the copy
// symbols. Encoder and decoder run the same update after every symbol, so the code of a symbol
// depends on every symbol before it. The tests drive it directly.
#include <cstdint>

namespace tarnwick {

constexpr int CodeSymbolCount = 629;  // 256 literals, the end symbol, 372 copy symbols
constexpr int CodeRoot = 1;
constexpr int CodeFirstLeaf = 629;  // symbol s is node s + 629; nodes 1 to 628 are internal
constexpr int CodeNodeCount = 1257;
constexpr int16_t HalvingFrequency = 2000;
// The longest root-to-leaf path: every internal node on it, then the leaf.
constexpr int MaxPathNodes = CodeFirstLeaf;

// Nodes are numbered 1 to 1257. The children of internal node i are child[2i] (left) and
// child[2i + 1] (right); slot[n] is where node n stands in `child`, so its parent is slot[n] / 2
// and it is a right child when slot[n] is odd. freq entries are signed 16-bit and wrap.
struct CodeTree {
  uint16_t child[2 * CodeFirstLeaf];
  uint16_t slot[CodeNodeCount + 1];
  int16_t freq[CodeNodeCount + 1];
};

// The path of one symbol: path[0] is the root, path[depth] the leaf, and sibling[j] the other
// child of path[j] (the sibling of path[j + 1]) as the path was taken.
struct CodePath {
  uint16_t path[MaxPathNodes + 1];
  uint16_t sibling[MaxPathNodes];
  int depth;
};

// The initial tree: node i has children 2i and 2i + 1, every frequency but the root's is 1.
void initCodeTree(CodeTree& tree);
// The path from the root down to the leaf of `symbol` (the encoder's way in).
void findCodePath(const CodeTree& tree, int symbol, CodePath& code);
// The model update after the symbol at the end of `code` has been coded.
void updateCodeTree(CodeTree& tree, const CodePath& code);

}  // namespace tarnwick
