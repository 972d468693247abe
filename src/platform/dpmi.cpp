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
// DOS hands out blocks from the memory above itself up to the video area at A000h.
constexpr uint16_t FirstFreeSegment = 0x1000;
constexpr uint16_t EndOfFreeSegments = 0xA000;
constexpr uint16_t FirstSelector = 0x00A7;
constexpr uint16_t SelectorStep = 8;

struct DosBlock {
  uint16_t segment, paragraphs, selector;
};
// The memory is zero from the start; a reset clears it only once its address has been handed
// out, so that only the pages the program and the BIOS use become resident.
struct DpmiStateRecord {
  uint8_t memory[ConventionalMemorySize];
  std::atomic<bool> handedOut{false};
  std::vector<DosBlock> blocks;     // in segment order, under DpmiStateLock
  uint16_t selectorsHandedOut = 0;  // since the reset
};
std::mutex DpmiStateLock;
DpmiStateRecord DpmiState;
}  // namespace

uint8_t* conventionalMemory() {
  DpmiState.handedOut = true;
  return DpmiState.memory;
}

void dpmiReset() {
  if (DpmiState.handedOut) std::fill(std::begin(DpmiState.memory), std::end(DpmiState.memory), 0);
  std::lock_guard lock(DpmiStateLock);
  DpmiState.blocks.clear();
  DpmiState.selectorsHandedOut = 0;
}

bool dpmiAllocateDosMemory(uint16_t paragraphs, uint16_t& segment, uint16_t& selector) {
  if (paragraphs == 0) return false;
  std::lock_guard lock(DpmiStateLock);
  // First fit among the gaps between the blocks in use.
  uint32_t start = FirstFreeSegment;
  auto at = DpmiState.blocks.begin();
  for (; at != DpmiState.blocks.end(); ++at) {
    if (at->segment - start >= paragraphs) break;
    start = uint32_t(at->segment) + at->paragraphs;
  }
  if (at == DpmiState.blocks.end() && EndOfFreeSegments - start < paragraphs) return false;
  segment = uint16_t(start);
  selector = uint16_t(FirstSelector + DpmiState.selectorsHandedOut++ * SelectorStep);
  DpmiState.blocks.insert(at, DosBlock{segment, paragraphs, selector});
  return true;
}

bool dpmiFreeDosMemory(uint16_t selector) {
  std::lock_guard lock(DpmiStateLock);
  auto block = std::find_if(DpmiState.blocks.begin(), DpmiState.blocks.end(),
                            [&](const DosBlock& b) { return b.selector == selector; });
  if (block == DpmiState.blocks.end()) return false;
  DpmiState.blocks.erase(block);
  return true;
}

bool dpmiSimulateRealModeInterrupt(uint8_t interrupt, RealModeRegisters& regs) {
  if (interrupt != 0x10) return false;
  videoBiosInterrupt(regs);
  return true;
}

uint8_t* dpmiMapPhysical(uint32_t physical, uint32_t size) { return cardMapPhysical(physical, size); }

}  // namespace tarnwick
