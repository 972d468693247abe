#pragma once
// The DOS extender's DPMI services: conventional memory, real-mode interrupts, physical mapping.
#include <cstddef>
#include <cstdint>

// The published 50-byte real-mode call structure of function 0300h.
#pragma pack(push, 1)

namespace tarnwick {
struct RealModeRegisters {
  uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
  uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RealModeRegisters) == 50);

constexpr size_t ConventionalMemorySize = 1 << 20;
// The first megabyte: real-mode address segment:offset is byte segment * 16 + offset.
uint8_t* conventionalMemory();

// Function 0100h: allocates `paragraphs` x 16 bytes of conventional memory.
// Returns false when no block is free; otherwise the block's real-mode segment and its selector.
bool dpmiAllocateDosMemory(uint16_t paragraphs, uint16_t& segment, uint16_t& selector);
// Function 0101h: frees the block of `selector`.
bool dpmiFreeDosMemory(uint16_t selector);
// Function 0300h: simulates real-mode interrupt `interrupt` with the register image `regs`
// (only INT 10h is served). Returns false when the call itself fails.
bool dpmiSimulateRealModeInterrupt(uint8_t interrupt, RealModeRegisters& regs);
// Function 0800h: maps `size` bytes of physical memory at `physical` into the program's address
// space. Returns the pointer the drawing code uses, or nullptr when the range cannot be mapped.
uint8_t* dpmiMapPhysical(uint32_t physical, uint32_t size);

}  // namespace tarnwick
