// The 640x480 16-bit mode through VBE 2.0 with a linear frame buffer, and the presentation of the
// two frame pages: by moving the display start, or in OneMegabyteMode by copying the finished
// page from system memory into video memory.
#include "display/video_mode.h"

#include <cstring>

#include "display/display.h"
#include "platform/dpmi.h"
#include "platform/ports.h"

namespace tarnwick {

// The copy's pointer fields cannot hold the addresses of the copies in ModeArea on a 64-bit build
// (they are 32 bits wide), so they hold offsets into ModeArea instead: VideoModePtr is 0, each OEM
// string field the offset of its string, or 0 when the area had no room left for it.
VideoModeStateRecord VideoModeState;

namespace {

constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint32_t VbeAnswer = 0x4F;  // AL after a supported VBE call
constexpr uint16_t ModeListEnd = 0xFFFF;
constexpr uint16_t LinearFrameBufferBit = 0x4000;
constexpr uint16_t InputStatusPort = 0x3DA;
constexpr uint8_t RetraceBit = 0x08;
constexpr uint16_t SecondPageLine = 512;
constexpr int ModeSlots = ModeAreaBytes / 2;  // 512 mode numbers and the terminator

bool vbeAnswered(const RealModeRegisters& regs) { return (regs.eax & 0xFF) == VbeAnswer; }

// A real-mode segment:offset pointer as an offset into conventional memory.
uint32_t linearAddress(uint32_t farPointer) { return (farPointer >> 16) * 16 + (farPointer & 0xFFFF); }

// A byte of conventional memory; 0 beyond the first megabyte (a pointer into the wrap-around
// area reads as the end of its list or string).
uint8_t conventionalByte(uint32_t address) {
  return address < ConventionalMemorySize ? conventionalMemory()[address] : 0;
}

uint16_t conventionalWord(uint32_t address) {
  if (address + 1 >= ConventionalMemorySize) return ModeListEnd;
  return uint16_t(conventionalByte(address) | conventionalByte(address + 1) << 8);
}

uint16_t modeAreaWord(int slot) {
  return uint16_t(VideoModeState.ModeArea[2 * slot] | VideoModeState.ModeArea[2 * slot + 1] << 8);
}

void setModeAreaWord(int slot, uint16_t mode) {
  VideoModeState.ModeArea[2 * slot] = uint8_t(mode);
  VideoModeState.ModeArea[2 * slot + 1] = uint8_t(mode >> 8);
}

// Copies the mode list up to and including its terminator; returns the bytes used. A list too
// long for the area is cut, its last slot becoming the terminator.
uint32_t copyModeList(uint32_t source) {
  int slot = 0;
  for (; slot < ModeSlots - 1; ++slot) {
    const uint16_t mode = conventionalWord(source + 2 * slot);
    setModeAreaWord(slot, mode);
    if (mode == ModeListEnd) return 2 * (slot + 1);
  }
  setModeAreaWord(slot, ModeListEnd);
  return ModeAreaBytes;
}

// Copies a zero-terminated string to ModeArea at `used`; returns its offset there (0 when no
// byte is left) and advances `used`. A string cut at the end of the area ends in a zero.
uint32_t copyString(uint32_t source, uint32_t& used) {
  if (used >= ModeAreaBytes) return 0;
  const uint32_t start = used;
  for (uint32_t i = 0; used < ModeAreaBytes; ++i) {
    const uint8_t c = conventionalByte(source + i);
    VideoModeState.ModeArea[used++] = c;
    if (c == 0) return start;
  }
  VideoModeState.ModeArea[ModeAreaBytes - 1] = 0;
  return start;
}

void copyControllerLists() {
  uint32_t used = copyModeList(linearAddress(VideoModeState.VbeInfo.videoModePtr));
  VideoModeState.VbeInfo.videoModePtr = 0;
  VideoModeState.VbeInfo.oemStringPtr = copyString(linearAddress(VideoModeState.VbeInfo.oemStringPtr), used);
  VideoModeState.VbeInfo.oemVendorNamePtr = copyString(linearAddress(VideoModeState.VbeInfo.oemVendorNamePtr), used);
  VideoModeState.VbeInfo.oemProductNamePtr = copyString(linearAddress(VideoModeState.VbeInfo.oemProductNamePtr), used);
  VideoModeState.VbeInfo.oemProductRevPtr = copyString(linearAddress(VideoModeState.VbeInfo.oemProductRevPtr), used);
}

// A buffer-filling call: AX = function, CX = argument, ES:DI = the DOS block; SS:SP left zero
// so that the host supplies the stack.
bool callWithBlock(uint16_t function, uint16_t argument, uint16_t segment, RealModeRegisters& regs) {
  regs = {};
  regs.eax = function;
  regs.ecx = argument;
  regs.es = segment;
  return dpmiSimulateRealModeInterrupt(VideoInterrupt, regs);
}

bool matchesGeometry(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  return VideoModeState.ModeInfo.xResolution == width && VideoModeState.ModeInfo.yResolution == height &&
         VideoModeState.ModeInfo.bitsPerPixel == bitsPerPixel;
}

// The first listed mode of the geometry; ModeListEnd when there is none.
uint16_t findMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  for (int slot = 0; slot < ModeSlots; ++slot) {
    const uint16_t mode = modeAreaWord(slot);
    if (mode == ModeListEnd) break;
    if (queryModeInfo(mode) == ReplyOk && matchesGeometry(width, height, bitsPerPixel)) return mode;
  }
  return ModeListEnd;
}

}  // namespace

int queryController() {
  uint16_t segment = 0, selector = 0;
  if (!dpmiAllocateDosMemory(sizeof(VbeInfoBlock) / 16, segment, selector)) return ReplyNoMemory;
  uint8_t* block = conventionalMemory() + size_t(segment) * 16;
  std::memcpy(block, &VideoModeState.VbeInfo,
              sizeof VideoModeState.VbeInfo);  // the template asks for the VBE 2.0 fields
  RealModeRegisters regs;
  if (!callWithBlock(0x4F00, 0, segment, regs)) {
    dpmiFreeDosMemory(selector);
    return ReplyCallFailed;
  }
  if (!vbeAnswered(regs) || std::memcmp(block, "VESA", 4) != 0) {
    dpmiFreeDosMemory(selector);
    return ReplyNoVbe;
  }
  std::memcpy(&VideoModeState.VbeInfo, block, sizeof VideoModeState.VbeInfo);
  copyControllerLists();
  dpmiFreeDosMemory(selector);
  return ReplyOk;
}

int queryModeInfo(uint16_t mode) {
  uint16_t segment = 0, selector = 0;
  if (!dpmiAllocateDosMemory(sizeof(ModeInfoBlock) / 16, segment, selector)) return ReplyNoMemory;
  RealModeRegisters regs;
  if (!callWithBlock(0x4F01, mode, segment, regs)) {
    dpmiFreeDosMemory(selector);
    return ReplyCallFailed;
  }
  if (!vbeAnswered(regs)) {
    dpmiFreeDosMemory(selector);
    return ReplyNoVbe;
  }
  std::memcpy(&VideoModeState.ModeInfo, conventionalMemory() + size_t(segment) * 16, sizeof VideoModeState.ModeInfo);
  // A 1:5:5:5 mode counts as 15 bits, so that a search for 16 never takes it.
  if (VideoModeState.ModeInfo.bitsPerPixel == 16 && VideoModeState.ModeInfo.rsvdMaskSize == 1)
    VideoModeState.ModeInfo.bitsPerPixel = 15;
  dpmiFreeDosMemory(selector);
  return ReplyOk;
}

int setModeByGeometry(uint16_t width, uint16_t height, uint8_t bitsPerPixel, ScreenRecord& screen) {
  screen.width = width;
  screen.height = height;
  const uint16_t mode = findMode(width, height, bitsPerPixel);
  if (mode == ModeListEnd) return ReplyNoMode;

  RealModeRegisters regs{};
  regs.eax = 0x4F02;
  regs.ebx = mode | LinearFrameBufferBit;
  videoBiosInterrupt(regs);
  if ((regs.eax >> 8 & 0xFF) != 0) return ReplyNoMode;

  uint8_t* mapped =
      dpmiMapPhysical(VideoModeState.ModeInfo.physBasePtr, uint32_t(VideoModeState.VbeInfo.totalMemory) * 65536);
  if (!mapped) return ReplyNoMemory;
  screen.frameBuffer = mapped;
  screen.pageSize = uint32_t(height) * VideoModeState.ModeInfo.bytesPerScanLine;
  setLineLength(width);
  return ReplyOk;
}

int setLineLength(uint16_t pixels) {
  RealModeRegisters regs{};
  regs.eax = 0x4F06;
  regs.ecx = pixels;
  videoBiosInterrupt(regs);
  return vbeAnswered(regs) ? 0 : 1;
}

int setDisplayStart(uint16_t firstPixel, uint16_t firstLine) {
  RealModeRegisters regs{};
  regs.eax = 0x4F07;
  regs.ecx = firstPixel;
  regs.edx = firstLine;
  videoBiosInterrupt(regs);
  return vbeAnswered(regs) ? 0 : 1;
}

void setBiosMode(uint8_t mode) {
  RealModeRegisters regs{};
  regs.eax = mode;  // AH = 00h
  videoBiosInterrupt(regs);
}

void waitForRetrace() {
  while (inPort(InputStatusPort) & RetraceBit) {}
  while (!(inPort(InputStatusPort) & RetraceBit)) {}
}

void presentBackPage() {
  DisplayState.backPage ^= 1;
  if (!VideoModeState.OneMegabyteMode) {
    // The page just drawn is the one that is no longer the back page.
    setDisplayStart(0, DisplayState.backPage == 0 ? SecondPageLine : 0);
    return;
  }
  const uint8_t* finished = DisplayState.drawBase + (DisplayState.backPage == 0 ? PageStride : 0);
  cardCopyToVideoMemory(DisplayState.frameBuffer, finished, ScreenBytes);
}

void copyPageZeroToVideoMemory() {
  // In page-flip mode page 0 already is video memory.
  if (!VideoModeState.OneMegabyteMode) return;
  cardCopyToVideoMemory(DisplayState.frameBuffer, DisplayState.drawBase, ScreenBytes);
}

}  // namespace tarnwick
