// The DOS extender's DPMI services: conventional memory and its block allocator, simulated
// real-mode interrupts (the video BIOS) and the mapping of the card's physical frame buffer.
#include "platform/dpmi.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/machine_internal.h"
#include "platform/video_bios.h"

namespace tarnwick {

namespace {
// Zero from the start; a reset clears it only once its address has been handed out, so that only
// the pages the program and the BIOS use become resident.
uint8_t Memory[ConventionalMemorySize];
std::atomic<bool> HandedOut{false};

// DOS hands out blocks from the memory above itself up to the video area at A000h.
constexpr uint16_t FirstFreeSegment = 0x1000;
constexpr uint16_t EndOfFreeSegments = 0xA000;

struct DosBlock {
  uint16_t segment, paragraphs, selector;
};
std::mutex BlockMutex;
std::vector<DosBlock> Blocks;  // in segment order
uint16_t NextSelector = 0;

constexpr uint16_t FirstSelector = 0x00A7;
constexpr uint16_t SelectorStep = 8;
}  // namespace

uint8_t* conventionalMemory() {
  HandedOut = true;
  return Memory;
}

void dpmiReset() {
  if (HandedOut) std::fill(std::begin(Memory), std::end(Memory), 0);
  std::lock_guard lock(BlockMutex);
  Blocks.clear();
  NextSelector = FirstSelector;
}

bool dpmiAllocateDosMemory(uint16_t paragraphs, uint16_t& segment, uint16_t& selector) {
  if (paragraphs == 0) return false;
  std::lock_guard lock(BlockMutex);
  // First fit among the gaps between the blocks in use.
  uint32_t start = FirstFreeSegment;
  auto at = Blocks.begin();
  for (; at != Blocks.end(); ++at) {
    if (at->segment - start >= paragraphs) break;
    start = uint32_t(at->segment) + at->paragraphs;
  }
  if (at == Blocks.end() && EndOfFreeSegments - start < paragraphs) return false;
  segment = uint16_t(start);
  selector = NextSelector;
  NextSelector = uint16_t(NextSelector + SelectorStep);
  Blocks.insert(at, DosBlock{segment, paragraphs, selector});
  return true;
}

bool dpmiFreeDosMemory(uint16_t selector) {
  std::lock_guard lock(BlockMutex);
  auto block = std::find_if(Blocks.begin(), Blocks.end(), [&](const DosBlock& b) { return b.selector == selector; });
  if (block == Blocks.end()) return false;
  Blocks.erase(block);
  return true;
}

bool dpmiSimulateRealModeInterrupt(uint8_t interrupt, RealModeRegisters& regs) {
  if (interrupt != 0x10) return false;
  videoBiosInterrupt(regs);
  return true;
}

uint8_t* dpmiMapPhysical(uint32_t physical, uint32_t size) { return cardMapPhysical(physical, size); }

}  // namespace tarnwick
