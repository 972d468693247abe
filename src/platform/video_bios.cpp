// The VBE 2.0 video BIOS and its card: video memory, the current mode, line length and display
// start, and the controller information and mode list that the BIOS keeps in its ROM area.
#include "platform/video_bios.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/card_config.h"
#include "platform/machine_internal.h"

namespace tarnwick {

namespace {
constexpr uint32_t PhysicalBase = 0xE0000000;
// The ROM area at C000:0000 holds the OEM strings, and from offset 100h the mode list.
constexpr uint16_t RomSegment = 0xC000;
constexpr uint16_t ModeListOffset = 0x100;
constexpr const char* OemStrings[] = {"Tarnwick virtual VBE card", "Tarnwick", "Virtual display", "1.0"};
constexpr uint16_t OemStringOffsets[] = {0x00, 0x40, 0x60, 0x80};

// AX results: AL = 4Fh says the function is supported, AH = 0 success, 1 failure.
constexpr uint16_t VbeSuccess = 0x004F;
constexpr uint16_t VbeFailed = 0x014F;
constexpr uint16_t VbeInvalidInMode = 0x024F;

// Video memory is backed by at least this much, so that drawing to a second page the card does
// not have lands in memory that is never shown instead of outside the buffer.
constexpr size_t MinimumBacking = 2 << 20;

struct FreeBlock {
  void operator()(uint8_t* block) const { std::free(block); }
};

// The memory comes zero-filled from calloc, and a mode set clears it only once a mapping has been
// handed out (which may write to it from then on), so that only the pages the program draws into
// become resident.
struct CardStateRecord {
  CardConfig config;
  std::unique_ptr<uint8_t[], FreeBlock> memory;  // the card's memory, then the unseen backing
  size_t backingBytes = 0;
  bool mapped = false;  // a mapping into this memory has been handed out
  size_t memoryBytes = 0;
  const CardMode* mode = nullptr;  // null: text mode
  uint32_t lineBytes = 0;
  uint32_t displayStart = 0;
};
std::mutex CardStateLock;
CardStateRecord CardState;

uint32_t realModePointer(uint16_t segment, uint16_t offset) { return uint32_t(segment) << 16 | offset; }

// The record at ES:DI, or null when it would reach past the first megabyte.
uint8_t* realModeBuffer(const RealModeRegisters& regs, size_t size) {
  size_t linear = size_t(regs.es) * 16 + (regs.edi & 0xFFFF);
  if (linear + size > ConventionalMemorySize) return nullptr;
  return conventionalMemory() + linear;
}

void writeRom() {
  uint8_t* rom = conventionalMemory() + size_t(RomSegment) * 16;
  for (size_t i = 0; i < std::size(OemStrings); ++i)
    std::strcpy(reinterpret_cast<char*>(rom + OemStringOffsets[i]), OemStrings[i]);
  uint8_t* list = rom + ModeListOffset;
  for (const CardMode& mode : CardState.config.modes) {
    std::memcpy(list, &mode.number, 2);
    list += 2;
  }
  uint16_t end = 0xFFFF;
  std::memcpy(list, &end, 2);
}

uint8_t bytesPerPixel(const CardMode& mode) { return uint8_t((mode.bitsPerPixel + 7) / 8); }

const CardMode* findMode(uint16_t number) {
  for (const CardMode& mode : CardState.config.modes)
    if (mode.number == number) return &mode;
  return nullptr;
}

void setRegisterAx(RealModeRegisters& regs, uint16_t ax) { regs.eax = (regs.eax & 0xFFFF0000) | ax; }

void controllerInformation(RealModeRegisters& regs) {
  uint8_t* buffer = realModeBuffer(regs, sizeof(VbeInfoBlock));
  if (!buffer) return setRegisterAx(regs, VbeFailed);
  bool vbe2 = std::memcmp(buffer, "VBE2", 4) == 0;
  VbeInfoBlock info{};
  std::memcpy(info.vbeSignature, "VESA", 4);
  info.vbeVersion = 0x0200;
  info.oemStringPtr = realModePointer(RomSegment, OemStringOffsets[0]);
  info.videoModePtr = realModePointer(RomSegment, ModeListOffset);
  info.totalMemory = CardState.config.memoryUnits;
  if (vbe2) {
    info.oemSoftwareRev = 0x0100;
    info.oemVendorNamePtr = realModePointer(RomSegment, OemStringOffsets[1]);
    info.oemProductNamePtr = realModePointer(RomSegment, OemStringOffsets[2]);
    info.oemProductRevPtr = realModePointer(RomSegment, OemStringOffsets[3]);
  }
  // A caller that did not ask for VBE 2.0 gets the 256-byte block of the earlier versions.
  std::memcpy(buffer, &info, vbe2 ? sizeof info : 256);
  setRegisterAx(regs, VbeSuccess);
}

void setColourMasks(ModeInfoBlock& info, const CardMode& mode) {
  auto fields = [&](uint8_t red, uint8_t green, uint8_t blue, uint8_t reserved) {
    info.redMaskSize = red;
    info.greenMaskSize = green;
    info.blueMaskSize = blue;
    info.rsvdMaskSize = reserved;
    info.blueFieldPosition = 0;
    info.greenFieldPosition = blue;
    info.redFieldPosition = uint8_t(blue + green);
    info.rsvdFieldPosition = reserved ? uint8_t(blue + green + red) : 0;
  };
  if (mode.bitsPerPixel == 15 || mode.reservedBit)
    fields(5, 5, 5, 1);
  else if (mode.bitsPerPixel == 16)
    fields(5, 6, 5, 0);
  else if (mode.bitsPerPixel == 24)
    fields(8, 8, 8, 0);
  else if (mode.bitsPerPixel == 32)
    fields(8, 8, 8, 8);
}

void modeInformation(RealModeRegisters& regs) {
  const CardMode* mode = findMode(uint16_t(regs.ecx));
  uint8_t* buffer = realModeBuffer(regs, sizeof(ModeInfoBlock));
  if (!mode || !buffer) return setRegisterAx(regs, VbeFailed);
  ModeInfoBlock info{};
  uint32_t lineBytes = uint32_t(mode->width) * bytesPerPixel(*mode);
  uint32_t pages = uint32_t(CardState.memoryBytes / (size_t(lineBytes) * mode->height));
  info.modeAttributes = 0x9B;  // supported, colour, graphics, linear frame buffer
  info.winAAttributes = 0x07;
  info.winGranularity = 64;
  info.winSize = 64;
  info.winASegment = 0xA000;
  info.bytesPerScanLine = uint16_t(lineBytes);
  info.xResolution = mode->width;
  info.yResolution = mode->height;
  info.xCharSize = 8;
  info.yCharSize = 16;
  info.numberOfPlanes = 1;
  info.bitsPerPixel = mode->bitsPerPixel;
  info.numberOfBanks = 1;
  info.memoryModel = mode->bitsPerPixel == 8 ? 4 : 6;  // packed pixel, direct colour
  info.numberOfImagePages = uint8_t(std::clamp<uint32_t>(pages, 1, 256) - 1);
  info.reserved0 = 1;
  setColourMasks(info, *mode);
  info.physBasePtr = PhysicalBase;
  std::memcpy(buffer, &info, sizeof info);
  setRegisterAx(regs, VbeSuccess);
}

void enterTextMode() {
  CardState.mode = nullptr;
  CardState.lineBytes = 0;
  CardState.displayStart = 0;
}

void setMode(RealModeRegisters& regs) {
  uint16_t number = regs.ebx & 0x3FFF;
  bool keepMemory = regs.ebx & 0x8000;
  if (number == 0x03) {
    enterTextMode();
    return setRegisterAx(regs, VbeSuccess);
  }
  const CardMode* mode = findMode(number);
  if (!mode || CardState.config.refuseModeSet) return setRegisterAx(regs, VbeFailed);
  uint32_t lineBytes = uint32_t(mode->width) * bytesPerPixel(*mode);
  if (size_t(lineBytes) * mode->height > CardState.memoryBytes) return setRegisterAx(regs, VbeFailed);
  CardState.mode = mode;
  CardState.lineBytes = lineBytes;
  CardState.displayStart = 0;
  if (!keepMemory && CardState.mapped) std::memset(CardState.memory.get(), 0, CardState.backingBytes);
  machineGraphicsModeSet();
  setRegisterAx(regs, VbeSuccess);
}

void scanLineLength(RealModeRegisters& regs) {
  if (!CardState.mode) return setRegisterAx(regs, VbeFailed);
  uint8_t subfunction = regs.ebx & 0xFF;
  uint32_t pixelBytes = bytesPerPixel(*CardState.mode);
  uint32_t requested = CardState.lineBytes;
  if (subfunction == 0)
    requested = (regs.ecx & 0xFFFF) * pixelBytes;
  else if (subfunction == 2)
    requested = regs.ecx & 0xFFFF;
  else if (subfunction == 3)
    requested = uint32_t(std::min<size_t>(0xFFFF, CardState.memoryBytes / CardState.mode->height));
  else if (subfunction != 1)
    return setRegisterAx(regs, VbeFailed);
  if (requested < uint32_t(CardState.mode->width) * pixelBytes || requested > 0xFFFF ||
      size_t(requested) * CardState.mode->height > CardState.memoryBytes)
    return setRegisterAx(regs, VbeInvalidInMode);
  if (subfunction == 0 || subfunction == 2) CardState.lineBytes = requested;
  regs.ebx = (regs.ebx & 0xFFFF0000) | requested;
  regs.ecx = (regs.ecx & 0xFFFF0000) | (requested / pixelBytes);
  regs.edx = (regs.edx & 0xFFFF0000) | uint32_t(std::min<size_t>(0xFFFF, CardState.memoryBytes / requested));
  setRegisterAx(regs, VbeSuccess);
}

void displayStart(RealModeRegisters& regs) {
  if (!CardState.mode) return setRegisterAx(regs, VbeFailed);
  uint8_t subfunction = regs.ebx & 0xFF;
  uint32_t pixelBytes = bytesPerPixel(*CardState.mode);
  if (subfunction == 1) {
    regs.ebx &= 0xFFFF00FF;
    regs.ecx = (regs.ecx & 0xFFFF0000) | (CardState.displayStart % CardState.lineBytes / pixelBytes);
    regs.edx = (regs.edx & 0xFFFF0000) | (CardState.displayStart / CardState.lineBytes);
    return setRegisterAx(regs, VbeSuccess);
  }
  // 00h sets the start now, 80h during the next retrace: the same here, as the host only ever
  // shows whole frames.
  if (subfunction != 0x00 && subfunction != 0x80) return setRegisterAx(regs, VbeFailed);
  uint64_t start = uint64_t(regs.edx & 0xFFFF) * CardState.lineBytes + (regs.ecx & 0xFFFF) * pixelBytes;
  if (start >= CardState.memoryBytes) return setRegisterAx(regs, VbeFailed);
  CardState.displayStart = uint32_t(start);
  setRegisterAx(regs, VbeSuccess);
}
}  // namespace

bool cardConfigure(const CardConfig& config, std::string& error) {
  std::lock_guard lock(CardStateLock);
  CardState.config = config;
  CardState.memoryBytes = size_t(CardState.config.memoryUnits) << 16;
  CardState.backingBytes = std::max(CardState.memoryBytes, MinimumBacking);
  CardState.memory.reset();
  CardState.memory.reset(static_cast<uint8_t*>(std::calloc(CardState.backingBytes, 1)));
  CardState.mapped = false;
  if (!CardState.memory) {
    error = "no room for " + std::to_string(CardState.backingBytes) + " bytes of video memory";
    return false;
  }
  enterTextMode();
  writeRom();
  return true;
}

uint64_t cardRefreshPeriod() { return 1'000'000'000 / CardState.config.refreshHz; }

uint8_t* cardMapPhysical(uint32_t physical, uint32_t size) {
  std::lock_guard lock(CardStateLock);
  if (size == 0 || physical < PhysicalBase) return nullptr;
  size_t offset = physical - PhysicalBase;
  if (offset + size > CardState.memoryBytes) return nullptr;
  CardState.mapped = true;
  return CardState.memory.get() + offset;
}

void videoBiosInterrupt(RealModeRegisters& regs) {
  std::lock_guard lock(CardStateLock);
  uint16_t ax = regs.eax & 0xFFFF;
  if ((ax >> 8) == 0x00) {
    // The standard BIOS mode set: every mode it knows is a text or VGA mode, not the card's.
    enterTextMode();
    return;
  }
  // Without a VBE BIOS the 4Fh functions are unknown and AX comes back as it went in.
  if (!CardState.config.vbePresent || (ax >> 8) != 0x4F) return;
  switch (ax & 0xFF) {
    case 0x00:
      return controllerInformation(regs);
    case 0x01:
      return modeInformation(regs);
    case 0x02:
      return setMode(regs);
    case 0x06:
      return scanLineLength(regs);
    case 0x07:
      return displayStart(regs);
    default:
      return setRegisterAx(regs, VbeFailed);
  }
}

void cardCopyToVideoMemory(uint8_t* videoMemory, const uint8_t* page, size_t bytes) {
  const bool paced = machineProgramStarted();
  const uint64_t retrace = paced ? machineCopyWait() : 0;
  {
    std::lock_guard lock(CardStateLock);
    std::memcpy(videoMemory, page, bytes);
  }
  if (paced) machineCopyDone(retrace);
}

bool cardVisiblePage(uint16_t* out) {
  std::lock_guard lock(CardStateLock);
  if (!CardState.mode || bytesPerPixel(*CardState.mode) != 2) return false;
  for (int y = 0; y < PageHeight; ++y) {
    size_t line = CardState.displayStart + size_t(y) * CardState.lineBytes;
    size_t available = line < CardState.memoryBytes ? (CardState.memoryBytes - line) / 2 : 0;
    size_t shown = std::min<size_t>(available, PageWidth);
    if (shown) std::memcpy(out + size_t(y) * PageWidth, CardState.memory.get() + line, shown * 2);
    std::fill(out + size_t(y) * PageWidth + shown, out + size_t(y + 1) * PageWidth, 0);
  }
  return true;
}

}  // namespace tarnwick
