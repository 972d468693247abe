#pragma once
// The VBE 2.0 video BIOS (INT 10h) and its card. Register-only calls are issued with
// videoBiosInterrupt directly; the two calls that fill a buffer go through DPMI function 0300h,
// with ES:DI addressing conventional memory.
#include <cstdint>

#include "platform/dpmi.h"

// Published VBE 2.0 layouts.
#pragma pack(push, 1)

namespace tarnwick {
struct VbeInfoBlock {
  char vbeSignature[4];
  uint16_t vbeVersion;
  uint32_t oemStringPtr;
  uint32_t capabilities;
  uint32_t videoModePtr;
  uint16_t totalMemory;  // in 64 KiB units
  uint16_t oemSoftwareRev;
  uint32_t oemVendorNamePtr;
  uint32_t oemProductNamePtr;
  uint32_t oemProductRevPtr;
  uint8_t reserved[222];
  uint8_t oemData[256];
};
struct ModeInfoBlock {
  uint16_t modeAttributes;
  uint8_t winAAttributes, winBAttributes;
  uint16_t winGranularity, winSize, winASegment, winBSegment;
  uint32_t winFuncPtr;
  uint16_t bytesPerScanLine;
  uint16_t xResolution, yResolution;
  uint8_t xCharSize, yCharSize, numberOfPlanes, bitsPerPixel, numberOfBanks, memoryModel, bankSize, numberOfImagePages,
      reserved0;
  uint8_t redMaskSize, redFieldPosition, greenMaskSize, greenFieldPosition, blueMaskSize, blueFieldPosition,
      rsvdMaskSize, rsvdFieldPosition, directColorModeInfo;
  uint32_t physBasePtr;
  uint32_t offScreenMemOffset;
  uint16_t offScreenMemSize;
  uint8_t reserved1[206];
};
#pragma pack(pop)
static_assert(sizeof(VbeInfoBlock) == 512);
static_assert(sizeof(ModeInfoBlock) == 256);

// INT 10h: AH=00h set mode; AX=4F00h, 4F01h, 4F02h (BX bit 14: linear frame buffer), 4F06h, 4F07h.
void videoBiosInterrupt(RealModeRegisters& regs);

// Copies a finished page from system memory into video memory (`videoMemory` lies in a mapping
// of it), under the card's lock, so that the host never shows a page half copied. Once the
// program runs, the copy is paced like the card's refresh, as a copy of a whole page took most of
// a frame: it ends just before the next retrace, which shows it, so an unpaced main loop runs at
// the card's refresh and a copy followed by a retrace wait takes one refresh, not two.
void cardCopyToVideoMemory(uint8_t* videoMemory, const uint8_t* page, size_t bytes);

}  // namespace tarnwick
