// The model's update. The tree is a table of slots (code_tree.h); a symbol's code is the slot
// parities on its path, so an exchange of two nodes is an exchange of two slots.
#include "archive/code_tree.h"

#include <cstring>

namespace tarnwick {

namespace {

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

}  // namespace

void initCodeTree(CodeTree& tree) {
  std::memset(&tree, 0, sizeof tree);
  for (int node = 2; node <= CodeNodeCount; ++node) {
    tree.child[node] = uint16_t(node);
    tree.slot[node] = uint16_t(node);
    tree.freq[node] = 1;
  }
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
void updateCodeTree(CodeTree& tree, const CodePath& code) {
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
void findCodePath(const CodeTree& tree, int symbol, CodePath& code) {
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

}  // namespace tarnwick
