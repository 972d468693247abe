// The machine the viewer runs on: the card and its video BIOS, DPMI, the ports, the clock and the
// interrupts, the BIOS keyboard buffer, the audio kit, the exit check and the regular-file opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio_kit.h"
#include "platform/dos.h"
#include "platform/dpmi.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/mouse_driver.h"
#include "platform/ports.h"
#include "platform/regular_file.h"
#include "platform/video_bios.h"
#include "support/machine_boot.h"
#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

// A VBE call through DPMI 0300h with a 512-byte DOS block at ES:DI.
struct BiosCall {
  RealModeRegisters regs{};
  // The segment is the block's real-mode paragraph, used for ES and for reading the answer; the
  // selector is what frees the block.
  uint16_t segment = 0, selector = 0;
  BiosCall(uint16_t ax) {
    // The size is in 16-byte paragraphs: 0x20 x 16 = 512 bytes. A failed allocation is only
    // recorded here, since a constructor cannot end the test, and the call would go on with
    // segment 0.
    EXPECT_TRUE(dpmiAllocateDosMemory(0x20, segment, selector));
    regs.eax = ax;
    // EDI keeps its zero from the initialisation, so ES:DI is the first byte of the block.
    regs.es = segment;
  }
  // The block goes with the object, so an answer has to be copied out of buffer() before the call
  // leaves scope, as modeInfo does.
  ~BiosCall() { dpmiFreeDosMemory(selector); }
  // A real-mode segment times 16 is its linear address, taken here as an offset into the emulated
  // conventional memory.
  uint8_t* buffer() const { return conventionalMemory() + size_t(segment) * 16; }
  // VBE puts 4Fh in AL when it knows the function and 0 in AH when the function worked. So 0x014F
  // is answered but not succeeded, and 0x004F is both.
  bool answered() const { return (regs.eax & 0xFF) == 0x4F; }
  bool succeeded() const { return (regs.eax & 0xFFFF) == 0x004F; }
  // The result tells whether the interrupt reached the video BIOS. The outcome of the VBE function
  // is in AX, so callers check both.
  bool run() { return dpmiSimulateRealModeInterrupt(0x10, regs); }
};

// Follows the far pointer in the info record, segment in the high word and offset in the low one.
// The list lies in conventional memory, which a boot clears, so it has to be read before the next
// boot.
std::vector<uint16_t> listedModes(const VbeInfoBlock& info) {
  const uint8_t* at = conventionalMemory() + (info.videoModePtr >> 16) * 16 + (info.videoModePtr & 0xFFFF);
  std::vector<uint16_t> modes;
  // Each entry is copied out with memcpy, which needs no alignment. The 0xFFFF that ends the list
  // is compared before the push and so is not returned.
  for (uint16_t mode; std::memcpy(&mode, at, 2), mode != 0xFFFF; at += 2) modes.push_back(mode);
  return modes;
}

// Returns a copy, because the DOS block is freed when `call` goes out of scope. A failing call is
// recorded but does not stop the test, and the record returned then holds whatever the block held.
ModeInfoBlock modeInfo(uint16_t mode) {
  BiosCall call(0x4F01);
  call.regs.ecx = mode;
  EXPECT_TRUE(call.run());
  EXPECT_TRUE(call.succeeded()) << std::hex << mode;
  ModeInfoBlock info;
  std::memcpy(&info, call.buffer(), sizeof info);
  return info;
}

// Calls the video BIOS directly, as setting a mode needs no memory block. In BX the low bits are
// the mode, 0x4000 asks for the linear frame buffer and 0x8000 keeps the video memory. The result
// is AX, 0x004F when the mode was set.
uint16_t setMode(uint16_t bx) {
  RealModeRegisters regs{};
  regs.eax = 0x4F02;
  regs.ebx = bx;
  videoBiosInterrupt(regs);
  return uint16_t(regs.eax);
}

TEST(VideoBios, CardConfigurations) {
  struct Case {
    const char* card;
    bool vbe;
    std::vector<uint16_t> modes;
    // In units of 64 KB, as VBE reports memory: 64 is 4 MB, 16 is 1 MB.
    uint16_t memoryUnits;
    uint16_t probe;  // a listed mode whose information is checked
    // Together these tell the 15-bit layouts apart: a mode may report 15 bits, or 16 bits with one
    // reserved. A plain 16-bit mode has a reserved size of 0.
    uint8_t bitsPerPixel, rsvdMaskSize;
    // False for a card that lists and describes its modes but turns down the request to set one.
    bool setAccepted;
  };
  // A null card stands for the setting left out and "" for an empty one. Both list the same eight
  // modes, and the two rows probe different ones.
  const std::vector<Case> cases = {
      {nullptr, true, {0x101, 0x103, 0x110, 0x111, 0x112, 0x113, 0x114, 0x115}, 64, 0x111, 16, 0, true},
      {"", true, {0x101, 0x103, 0x110, 0x111, 0x112, 0x113, 0x114, 0x115}, 64, 0x110, 16, 1, true},
      {"none", false, {}, 0, 0, 0, 0, false},
      {"modes=0x111:640x480x16r1", true, {0x111}, 64, 0x111, 16, 1, true},
      {"modes=0x120:640x480x16,0x111:640x480x16", true, {0x120, 0x111}, 64, 0x120, 16, 0, true},
      {"modes=0x110:640x480x15;memory=16", true, {0x110}, 16, 0x110, 15, 1, true},
      {"memory=16;refuse", true, {0x101, 0x103, 0x110, 0x111, 0x112, 0x113, 0x114, 0x115}, 16, 0x111, 16, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card ? c.card : "(default)");
    // Each case boots anew, and before the BiosCall, whose DOS block belongs to the machine just
    // booted.
    bootWithCard(c.card);
    BiosCall call(0x4F00);
    // The caller's "VBE2" signature is how VBE 2.0 is asked for its extended record; the BIOS
    // overwrites it with "VESA", which is checked below.
    std::memcpy(call.buffer(), "VBE2", 4);
    // This holds for the card without VBE too: the video BIOS is reached, and just the untouched
    // AX shows that nobody answered.
    ASSERT_TRUE(call.run());
    EXPECT_EQ(call.answered(), c.vbe);
    if (!c.vbe) {
      EXPECT_EQ(call.regs.eax, 0x4F00u) << "a BIOS without VBE leaves AX as it was";
      continue;
    }
    VbeInfoBlock info;
    std::memcpy(&info, call.buffer(), sizeof info);
    EXPECT_EQ(std::string(info.vbeSignature, 4), "VESA");
    EXPECT_EQ(info.vbeVersion, 0x0200);
    EXPECT_EQ(info.totalMemory, c.memoryUnits);
    // The order counts as well: the card given 0x120 before 0x111 has to list them that way round.
    EXPECT_EQ(listedModes(info), c.modes);
    ModeInfoBlock mode = modeInfo(c.probe);
    EXPECT_EQ(mode.xResolution, 640);
    EXPECT_EQ(mode.yResolution, 480);
    EXPECT_EQ(mode.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(mode.rsvdMaskSize, c.rsvdMaskSize);
    // 640 pixels of 2 bytes each; a mode reporting 15 bits also takes 2 bytes a pixel.
    EXPECT_EQ(mode.bytesPerScanLine, 1280);
    EXPECT_EQ(setMode(0x4000 | c.probe) == 0x004F, c.setAccepted);
    // Shifting by 16 turns 64 KB units into bytes, so this maps the whole of the card's memory: 16
    // << 16 is 1,048,576. It has to work even where the mode set was refused.
    EXPECT_NE(dpmiMapPhysical(mode.physBasePtr, uint32_t(c.memoryUnits) << 16), nullptr);
  }
}

TEST(VideoBios, BadConfigurationsAreRefusedWithAReason) {
  struct Case {
    const char* card;
    const char* refresh;
    const char* named;  // the variable the message names
  };
  // In each row exactly one of the two settings is given, which the choice of text in the failure
  // message below relies on. Mode 0xFFFF is refused although well formed: it is the value that
  // ends a mode list.
  const std::vector<Case> cases = {
      {"modes=0x111:640x480", nullptr, "TARNWICK_CARD"},
      {"modes=0x111:640x480x12", nullptr, "TARNWICK_CARD"},
      {"modes=111", nullptr, "TARNWICK_CARD"},
      {"modes=", nullptr, "TARNWICK_CARD"},
      {"memory=0", nullptr, "TARNWICK_CARD"},
      {"memory=lots", nullptr, "TARNWICK_CARD"},
      {"fast", nullptr, "TARNWICK_CARD"},
      {"modes=0xFFFF:640x480x16", nullptr, "TARNWICK_CARD"},
      {nullptr, "sixty", "TARNWICK_REFRESH"},
      {nullptr, "0", "TARNWICK_REFRESH"},
  };
  for (const Case& c : cases) {
    std::string error;
    CardConfig config;
    EXPECT_FALSE(parseCardConfig(c.card, c.refresh, config, error)) << (c.card ? c.card : c.refresh);
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

// Draws one pixel on a line below the first page, moves the display start there and expects the
// pixel at the top of the visible page.
TEST(VideoBios, VisiblePageFollowsDisplayStartAndLineLength) {
  bootWithCard(nullptr);
  std::vector<uint16_t> page(PageWidth * PageHeight);
  EXPECT_FALSE(cardVisiblePage(page.data())) << "text mode shows no page";
  ASSERT_EQ(setMode(0x4111), 0x004F);
  uint8_t* memory = dpmiMapPhysical(modeInfo(0x111).physBasePtr, 64 << 16);
  ASSERT_NE(memory, nullptr);

  // Function 4F06h with BL = 0 sets the line length in pixels, taken from CX. It answers in BX
  // with the length in bytes, here 640 x 2 = 1280.
  RealModeRegisters line{};
  line.eax = 0x4F06;
  line.ecx = 640;
  videoBiosInterrupt(line);
  EXPECT_EQ(line.eax & 0xFFFF, 0x004Fu);
  EXPECT_EQ(line.ebx & 0xFFFF, 1280u);

  const uint16_t marker = 0xF81F;
  std::memcpy(memory + 512 * 1280 + 2 * 7, &marker, 2);  // pixel 7 of line 512
  RealModeRegisters start{};
  start.eax = 0x4F07;
  start.edx = 512;
  videoBiosInterrupt(start);
  EXPECT_EQ(start.eax & 0xFFFF, 0x004Fu);
  ASSERT_TRUE(cardVisiblePage(page.data()));
  EXPECT_EQ(page[7], marker);

  RealModeRegisters text{};
  // Function 00h with mode 3 goes back to 80-column text, after which there is no page to show
  // again.
  text.eax = 0x0003;
  videoBiosInterrupt(text);
  EXPECT_FALSE(cardVisiblePage(page.data()));
}

TEST(VideoBios, SecondPageOnAOneMegabyteCardShowsBlackBeyondItsMemory) {
  bootWithCard("memory=16");
  ASSERT_EQ(setMode(0x4111), 0x004F);
  uint8_t* memory = dpmiMapPhysical(modeInfo(0x111).physBasePtr, 16 << 16);
  ASSERT_NE(memory, nullptr);
  // With all of the card's memory set to 0xFF, a zero pixel in the page can only come from beyond
  // its end.
  std::memset(memory, 0xFF, 16 << 16);
  RealModeRegisters start{};
  start.eax = 0x4F07;
  start.edx = 512;
  videoBiosInterrupt(start);
  std::vector<uint16_t> page(PageWidth * PageHeight);
  ASSERT_TRUE(cardVisiblePage(page.data()));
  EXPECT_EQ(page[0], 0xFFFF) << "line 512 is inside the megabyte";
  EXPECT_EQ(page[size_t(479) * 640], 0) << "line 991 is beyond it";
}

// What a mapping drew survives a mode set with bit 15 and no other: every later one clears it too.
TEST(VideoBios, ModeSetClearsWhatWasDrawnUnlessBit15KeepsIt) {
  bootWithCard(nullptr);
  ASSERT_EQ(setMode(0x4111), 0x004F);
  uint8_t* memory = dpmiMapPhysical(modeInfo(0x111).physBasePtr, 64 << 16);
  ASSERT_NE(memory, nullptr);
  std::vector<uint16_t> page(PageWidth * PageHeight);
  const uint16_t marker = 0xF81F;
  struct Case {
    uint16_t bx;
    uint16_t shown;
  };
  // 0xC111 is mode 0x111 with the linear bit 0x4000 and the keep bit 0x8000. The marker is written
  // again before each mode set, so the second 0x4111 has something of its own to clear.
  for (const Case& c : {Case{0xC111, marker}, Case{0x4111, 0}, Case{0x4111, 0}}) {
    std::memcpy(memory, &marker, 2);
    ASSERT_EQ(setMode(c.bx), 0x004F);
    ASSERT_TRUE(cardVisiblePage(page.data()));
    EXPECT_EQ(page[0], c.shown) << std::hex << c.bx;
  }
}

// A boot clears conventional memory, also what was written through an address kept from before.
TEST(Dpmi, BootClearsConventionalMemory) {
  bootWithCard(nullptr);
  uint16_t segment, selector;
  ASSERT_TRUE(dpmiAllocateDosMemory(1, segment, selector));
  // The raw address is kept over the boots on purpose; after the first one no allocation stands
  // behind it.
  uint8_t* kept = conventionalMemory() + size_t(segment) * 16;
  for (int boot = 0; boot < 2; ++boot) {
    kept[0] = 0xAA;
    bootWithCard(nullptr);
    EXPECT_EQ(kept[0], 0) << "boot " << boot;
  }
}

TEST(Dpmi, MappingOnlyCoversTheCardsMemory) {
  bootWithCard("memory=16");
  const uint32_t base = modeInfo(0x111).physBasePtr;
  struct Case {
    uint32_t physical, size;
    bool mapped;
  };
  // Around a card of 1 MB: the whole of it, one byte too many, a start one byte too low, a piece
  // inside, an empty size, the VGA window at 0xA0000 and the first byte past the end.
  const std::vector<Case> cases = {
      {base, 16 << 16, true}, {base, (16 << 16) + 1, false}, {base - 1, 16, false},         {base + 4096, 4096, true},
      {base, 0, false},       {0xA0000, 65536, false},       {base + (16 << 16), 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dpmiMapPhysical(c.physical, c.size) != nullptr, c.mapped) << std::hex << c.physical << " " << c.size;
}

TEST(Dpmi, DosBlocksAreFirstFitAndFreedBySelector) {
  bootWithCard(nullptr);
  uint16_t a, aSel, b, bSel, c, cSel;
  ASSERT_TRUE(dpmiAllocateDosMemory(0x20, a, aSel));
  ASSERT_TRUE(dpmiAllocateDosMemory(0x10, b, bSel));
  EXPECT_GE(b, a + 0x20) << "blocks do not overlap";
  EXPECT_NE(aSel, bSel);
  EXPECT_TRUE(dpmiFreeDosMemory(aSel));
  EXPECT_FALSE(dpmiFreeDosMemory(aSel)) << "a block is freed once";
  // The request for 0x10 paragraphs fits the hole of 0x20 that the first block left in front of
  // the second, so a first-fit search has to return that same segment.
  ASSERT_TRUE(dpmiAllocateDosMemory(0x10, c, cSel));
  EXPECT_EQ(c, a) << "the freed space is used again";
  EXPECT_FALSE(dpmiAllocateDosMemory(0, c, cSel));
  // 0xFFFF paragraphs are nearly a megabyte, while conventional memory ends at segment 0xA000.
  EXPECT_FALSE(dpmiAllocateDosMemory(0xFFFF, c, cSel)) << "more than conventional memory holds";
  EXPECT_FALSE(dpmiFreeDosMemory(0x1234));
  // Whatever is handed out stays below the video area and the card's ROM.
  uint16_t last = 0, lastSel;
  while (dpmiAllocateDosMemory(0x100, last, lastSel)) ASSERT_LE(last + 0x100, 0xA000);
}

TEST(Dpmi, RealModeCallsReachOnlyTheVideoBios) {
  bootWithCard(nullptr);
  RealModeRegisters regs{};
  regs.eax = 0x4F00;
  EXPECT_FALSE(dpmiSimulateRealModeInterrupt(0x21, regs));
  EXPECT_EQ(regs.eax, 0x4F00u);
  // ES:DI whose record would reach past the first megabyte fails instead of writing there.
  regs.es = 0xFFFF;
  // 0xFFFF:0xFF00 is linear 0xFFFF0 + 0xFF00 = 0x10FEF0, already above 0x100000. DPMI still
  // reports the interrupt as carried out, and the failure shows in AX as 0x014F.
  regs.edi = 0xFF00;
  EXPECT_TRUE(dpmiSimulateRealModeInterrupt(0x10, regs));
  EXPECT_EQ(regs.eax & 0xFFFF, 0x014Fu);
}

// Stands in for the program reaching its main loop: it replaces the keyboard vector and then has
// the machine confirm the start. Until this has run, the virtual clock stands still, so tests that
// measure time call it first.
void startProgram() {
  static InterruptHandler previous;
  // The old handler is fetched before the new one is set; the other way round, the new handler
  // would call itself. It is static because a lambda that captures nothing can still reach it.
  previous = dosGetVector(9);
  dosSetVector(9, [] { previous(); });
  // A failed assertion here returns from this helper only; the calling test carries on.
  ASSERT_TRUE(machineProgramStarted());
}

TEST(Ports, TimerDivisorTakesLowThenHighByte) {
  bootWithCard(nullptr);
  struct Case {
    uint8_t low, high;
    uint32_t divisor;
  };
  // The bytes form high x 256 + low: 0x42 and 0x95 give 0x4295 = 17045. A divisor of 0 counts as
  // 65536, the timer's slowest rate.
  for (const Case& c : std::vector<Case>{{0x95, 0x42, 17045}, {0, 0, 65536}, {1, 0, 1}, {0, 1, 256}}) {
    // 34h selects counter 0, low byte then high byte, in rate generator mode. It is sent before
    // each pair, so the next byte is taken as a low one.
    outPort(0x43, 0x34);
    outPort(0x40, c.low);
    outPort(0x40, c.high);
    EXPECT_EQ(machineTimerDivisor(), c.divisor);
  }
}

// Reads 3DAh the way the program's retrace wait does.
void waitForRetrace() {
  // Bit 3 is set during vertical retrace. The first loop leaves a retrace already under way;
  // without it, a second call within the same retrace would return at once.
  while (inPort(0x3DA) & 8) {}
  while (!(inPort(0x3DA) & 8)) {}
}

TEST(Ports, RetraceBitWaitsAndNeverReturnsTwiceInOneRetrace) {
  bootWithCard(nullptr);
  // Before the main loop the virtual clock stands still: each read shows the other edge.
  uint8_t first = inPort(0x3DA) & 8;
  EXPECT_NE(inPort(0x3DA) & 8, first);
  EXPECT_EQ(machineNanoseconds(), 0u);

  ASSERT_EQ(setMode(0x4111), 0x004F);
  startProgram();
  // Whole nanoseconds, rounded down to 16,666,666; the times below are exact multiples of this
  // value.
  const uint64_t period = 1'000'000'000 / 60;
  // The program starts inside retrace 0: the wait goes on to retrace 1, then 2, 3.
  for (uint64_t retrace = 1; retrace <= 3; ++retrace) {
    waitForRetrace();
    EXPECT_EQ(machineRetraceCount(), retrace);
    EXPECT_EQ(machineNanoseconds(), retrace * period);
  }
  // Two reads never give the same bit: each one waited for the next edge.
  uint8_t previous = inPort(0x3DA) & 8;
  for (int i = 0; i < 10; ++i) {
    uint8_t bit = inPort(0x3DA) & 8;
    EXPECT_NE(bit, previous);
    previous = bit;
  }
}

// A page copied into video memory ends just before the retrace that shows it, one refresh after
// the last: an unpaced loop runs at the card's refresh, and a retrace wait after the copy takes
// no second refresh. Copies before the program runs take no time.
TEST(VideoBios, PageCopiesArePacedByTheRefresh) {
  bootWithCard(nullptr);
  ASSERT_EQ(setMode(0x4111), 0x004F);
  uint8_t* memory = dpmiMapPhysical(modeInfo(0x111).physBasePtr, 64 << 16);
  ASSERT_NE(memory, nullptr);
  // Every byte is 0x5A, so each 16-bit pixel reads back as 0x5A5A whatever the byte order.
  const std::vector<uint8_t> page(PageWidth * PageHeight * 2, 0x5A);
  cardCopyToVideoMemory(memory, page.data(), page.size());
  EXPECT_EQ(machineNanoseconds(), 0u);
  startProgram();
  const uint64_t period = 1'000'000'000 / 60;
  for (uint64_t retrace = 1; retrace <= 3; ++retrace) {
    cardCopyToVideoMemory(memory, page.data(), page.size());
    // One nanosecond before the retrace: the first copy ends at 16,666,665.
    EXPECT_EQ(machineNanoseconds(), retrace * period - 1);
  }
  // The clock is at 3 x period - 1, outside retrace, so the wait takes the single nanosecond to
  // retrace 3. The next copy then ends just before retrace 4, with no refresh lost.
  waitForRetrace();
  EXPECT_EQ(machineNanoseconds(), 3 * period);
  cardCopyToVideoMemory(memory, page.data(), page.size());
  EXPECT_EQ(machineNanoseconds(), 4 * period - 1);
  std::vector<uint16_t> shown(PageWidth * PageHeight);
  ASSERT_TRUE(cardVisiblePage(shown.data()));
  EXPECT_EQ(shown[0], 0x5A5A);
}

TEST(Ports, RetraceWaitOnTheRealClockSleepsToTheNextRetrace) {
  bootWithCard(nullptr, MachineClock::Real);
  ASSERT_EQ(setMode(0x4111), 0x004F);
  // On the real clock just the order of the counts is checked, since the host may let more than
  // one retrace pass between two reads.
  uint64_t before = machineRetraceCount();
  waitForRetrace();
  uint64_t first = machineRetraceCount();
  waitForRetrace();
  EXPECT_GT(first, before);
  EXPECT_GT(machineRetraceCount(), first);
  EXPECT_TRUE(machineInRetrace(machineNanoseconds()) || machineRetraceCount() > first);
  bootWithCard(nullptr);  // ends the timer thread
}

std::atomic<int> TimerInterrupts{0};

TEST(Machine, TimerInterruptsFollowTheProgrammedRateOverAVirtualMinute) {
  struct Case {
    uint32_t divisor;
    int interrupts;  // 60 s x 1193182 Hz / divisor
  };
  // 60 x 1,193,182 = 71,590,920 timer clocks in a minute. Divided by 65536 that is 1092.4, by
  // 17045 it is 4200.1 and by 1193 it is 60,009.2; only whole periods give an interrupt.
  for (const Case& c : std::vector<Case>{{65536, 1092}, {17045, 4200}, {1193, 60009}}) {
    bootWithCard(nullptr);
    static InterruptHandler bios;
    bios = dosGetVector(8);
    TimerInterrupts = 0;
    dosSetVector(8, [] {
      ++TimerInterrupts;
      // Chaining is what advances the BIOS tick count, which is compared with the handler's own
      // count at the end.
      bios();
    });
    outPort(0x43, 0x34);
    // For 65536 both bytes come out as 0, which the timer reads as 65536 again.
    outPort(0x40, uint8_t(c.divisor));
    outPort(0x40, uint8_t(c.divisor >> 8));
    machineWaitUntil(60'000'000'000);
    EXPECT_EQ(TimerInterrupts, 0) << "the clock stands still before the main loop";
    startProgram();
    machineWaitUntil(60'000'000'000);
    EXPECT_EQ(TimerInterrupts, c.interrupts) << c.divisor;
    EXPECT_EQ(machineBiosTicks(), uint32_t(c.interrupts)) << "every tick chained to the BIOS";
  }
}

// A host that keeps time of its own is asked to wait before the virtual clock moves on: once per
// instant something falls due (timer tick or retrace), in time order, before it runs, and last for
// the deadline itself.
struct WaitLog {
  uint64_t time;
  uint64_t clockThen;  // machine time when the host was asked
};
std::vector<WaitLog> Waits;
std::vector<uint64_t> RetraceWaitTimes;  // the last time waited for when each retrace hook ran

void noteWait(uint64_t time) { Waits.push_back({time, machineNanoseconds()}); }
// Takes the newest entry of Waits, so it depends on the host having been asked at least once
// before a retrace runs; on an empty list back() would be undefined.
void noteRetrace(uint64_t) { RetraceWaitTimes.push_back(Waits.back().time); }

TEST(Machine, VirtualClockWaitsForTheHostBeforeEachEvent) {
  bootWithCard(nullptr);
  Waits.clear();
  RetraceWaitTimes.clear();
  machineSetHooks({.retrace = noteRetrace, .waitUntil = noteWait});
  machineWaitUntil(1'000'000'000);
  EXPECT_TRUE(Waits.empty()) << "no wait while the clock stands still before the main loop";
  ASSERT_EQ(setMode(0x4111), 0x004F);
  startProgram();
  const uint64_t deadline = 100'000'000;  // 6 retraces at 60 Hz, 1 BIOS tick
  machineWaitUntil(deadline);
  // Six retraces, the last at 99,999,996 ns, one BIOS tick at about 54.9 ms and the deadline
  // itself make eight.
  ASSERT_EQ(Waits.size(), 8u);
  for (const WaitLog& wait : Waits) EXPECT_LT(wait.clockThen, wait.time) << "asked before the clock moves";
  for (size_t i = 1; i < Waits.size(); ++i)
    EXPECT_EQ(Waits[i].clockThen, Waits[i - 1].time) << "the clock moved to the time waited for, " << i;
  EXPECT_EQ(Waits.back().time, deadline);
  const uint64_t period = 1'000'000'000 / 60;
  EXPECT_EQ(RetraceWaitTimes,
            (std::vector<uint64_t>{period, 2 * period, 3 * period, 4 * period, 5 * period, 6 * period}));
  // Empty hooks end the logging before the next test.
  machineSetHooks({});
}

TEST(Machine, BiosClockRunsAt18Point2HzWithoutTheProgramsTimer) {
  bootWithCard(nullptr);
  startProgram();
  machineWaitUntil(60'000'000'000);
  // No divisor was programmed, so the timer runs at its slowest rate, 1,193,182 / 65536 = 18.2 Hz:
  // 1092 whole ticks in a minute.
  EXPECT_EQ(machineBiosTicks(), 1092u);
}

std::vector<uint8_t> HandlerSaw;

TEST(Machine, KeyboardBytesReachTheHandlerAndTheBiosBuffer) {
  bootWithCard(nullptr);
  static InterruptHandler bios;
  bios = dosGetVector(9);
  HandlerSaw.clear();
  // The handler reads the scan code for itself and then chains to the BIOS handler, which
  // translates it into the buffer emptied below.
  dosSetVector(9, [] {
    HandlerSaw.push_back(inPort(0x60));
    bios();
  });
  // A release is the press code plus 0x80: 1F and 9F are the s key down and up, 2A and AA the left
  // shift, 1C and 9C Enter. E0 introduces the grey keys. The twelve bytes make five typed ones, as
  // releases and shift add none.
  for (uint8_t byte : {0x1F, 0x9F, 0x2A, 0x1F, 0x9F, 0xAA, 0xE0, 0x48, 0xE0, 0xC8, 0x1C, 0x9C})
    machineKeyboardByte(byte);
  EXPECT_EQ(HandlerSaw, (std::vector<uint8_t>{0x1F, 0x9F, 0x2A, 0x1F, 0x9F, 0xAA, 0xE0, 0x48, 0xE0, 0xC8, 0x1C, 0x9C}));
  // s, S (with shift), the grey cursor up as 0 then its scan code, Enter.
  std::vector<uint8_t> typed;
  while (dosInputStatus()) typed.push_back(dosReadNoEcho());
  EXPECT_EQ(typed, (std::vector<uint8_t>{'s', 'S', 0, 0x48, '\r'}));
  machineRequestClose();
  EXPECT_EQ(dosReadNoEcho(), 0) << "an empty buffer gives up once the host closes the program";
}

TEST(Machine, FullBiosBufferDropsFurtherKeys) {
  bootWithCard(nullptr);
  // Presses without a release, as the keyboard repeats them while a key is down.
  for (int i = 0; i < 40; ++i) machineKeyboardByte(0x1E);  // 'a' held down
  int buffered = 0;
  while (dosInputStatus()) buffered += dosReadNoEcho() == 'a';
  // The BIOS buffer is a ring of 16 entries, one of which stays free so that full and empty can be
  // told apart.
  EXPECT_EQ(buffered, 15);
}

TEST(MouseDriver, PositionStaysInsideTheRanges) {
  bootWithCard(nullptr);
  // Function 7 sets the horizontal range and function 8 the vertical one, from CX and DX. The
  // larger bound is passed first here, and the driver has to take the range as 0 to 630 all the
  // same.
  MouseRegisters range{7, 0, 630, 0};
  mouseInterrupt(range);
  range = {8, 0, 480, 0};
  mouseInterrupt(range);
  struct Case {
    int x, y;  // set by the host
    uint16_t cx, dx;
  };
  // Both ends of both ranges are tried: (-5, 900) becomes (0, 480) and (700, -1) becomes (630, 0).
  for (const Case& c : std::vector<Case>{{100, 200, 100, 200}, {-5, 900, 0, 480}, {700, -1, 630, 0}}) {
    mouseDriverSetPosition(c.x, c.y);
    MouseRegisters regs{3, 0, 0, 0};
    mouseInterrupt(regs);
    EXPECT_EQ(regs.cx, c.cx);
    EXPECT_EQ(regs.dx, c.dx);
  }
  // Starts from (630, 0), where the loop ended: 630 - 1000 is held at 0, and 0 + 5 gives 5.
  mouseDriverMove(-1000, 5);
  // Bit 0 is the left button and bit 1 the right, so 3 means both are down.
  mouseDriverButtons(3);
  MouseRegisters regs{3, 0, 0, 0};
  mouseInterrupt(regs);
  EXPECT_EQ(regs.bx, 3);
  EXPECT_EQ(regs.cx, 0);
  EXPECT_EQ(regs.dx, 5);
  // Function 4 lets the program place the pointer; the range applies here too, so 1000 becomes
  // 630.
  MouseRegisters park{4, 0, 1000, 300};
  mouseInterrupt(park);
  regs = {3, 0, 0, 0};
  mouseInterrupt(regs);
  EXPECT_EQ(regs.cx, 630);
  EXPECT_EQ(regs.dx, 300);
}

const char* HeroesModule = "/usr/share/games/heroes/mod/heroes01.xm";

TEST(AudioKit, WithoutOutputTheSilentDeviceAndNoModuleFromBadFiles) {
  bootWithCard(nullptr);
  ASSERT_EQ(audioInitialize(), 0);
  AudioDeviceRequest request{AudioAutoDevice, AudioFormat16BitStereo, 44100};
  EXPECT_EQ(audioOpenDevice(request), 0);
  AudioDeviceCaps caps{};
  EXPECT_EQ(audioDeviceCaps(request.deviceNumber, caps), 0);
  EXPECT_STREQ(caps.name, "Silence");

  std::string damaged = writeTempFile("platform_test_damaged.xm", "Extended Module: but nothing after it");
  struct Case {
    std::string path;
    uint32_t offset;
  };
  for (const Case& c : std::vector<Case>{{"/nonexistent/tk_theme.xm", 0}, {damaged, 0}, {damaged, 1000}}) {
    // Deliberately not null, so that the check below proves the loader clears the pointer when it
    // fails.
    AudioModule* module = reinterpret_cast<AudioModule*>(1);
    EXPECT_NE(audioLoadModule(c.path.c_str(), c.offset, &module), 0) << c.path;
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(audioModuleChannels(module), 0);
  }
  std::remove(damaged.c_str());
  EXPECT_EQ(audioUpdate(), 0);
  EXPECT_EQ(audioCloseDevice(), 0);
  EXPECT_EQ(audioUpdate(), 0) << "update with no device open returns at once";
}

// An output that counts the frames given to it and plays none, so its queue does not drain. Its
// members are static so that they fit the plain function pointers of HostAudio; open() resets the
// count.
struct FakeOutput {
  static inline int queued = 0;
  static inline int rate = 0;
  static bool open(int sampleRate) { return rate = sampleRate, queued = 0, true; }
  static void queue(const int16_t*, int count) { queued += count; }
  static int queuedFrames() { return queued; }
  static void close() {}
};

TEST(AudioKit, ModuleAtAnOffsetPlaysIntoABoundedHostQueue) {
  std::ifstream in(HeroesModule, std::ios::binary);
  if (!in) GTEST_SKIP() << HeroesModule << " is not installed";
  std::string module((std::istreambuf_iterator<char>(in)), {});
  // A hundred filler bytes come before the module, so it loads only if the offset passed to
  // audioLoadModule is honoured.
  std::string path = writeTempFile("platform_test_offset.xm", std::string(100, 'x') + module);

  bootWithCard(nullptr);
  const HostAudio output{FakeOutput::open,  FakeOutput::queue, FakeOutput::queuedFrames,
                         FakeOutput::close, "Test output",     nullptr};
  audioKitSetOutput(&output);
  audioInitialize();
  AudioDeviceRequest request{AudioAutoDevice, AudioFormat16BitStereo, 44100};
  ASSERT_EQ(audioOpenDevice(request), 0);
  AudioDeviceCaps caps{};
  audioDeviceCaps(request.deviceNumber, caps);
  EXPECT_STREQ(caps.name, "Test output");
  EXPECT_EQ(FakeOutput::rate, 44100);

  AudioModule* loaded = nullptr;
  ASSERT_EQ(audioLoadModule(path.c_str(), 100, &loaded), 0);
  std::remove(path.c_str());
  ASSERT_GT(audioModuleChannels(loaded), 0);
  EXPECT_EQ(audioOpenVoices(audioModuleChannels(loaded)), 0);
  EXPECT_EQ(audioPlayModule(loaded), 0);

  audioUpdate();
  // 630 frames are 44100 / 70, a seventieth of a second. The first update finds the queue empty
  // and adds two stretches, 1260 frames; the next one adds a single stretch.
  EXPECT_EQ(FakeOutput::queued, 2 * 630) << "an empty queue gets a second stretch";
  audioUpdate();
  EXPECT_EQ(FakeOutput::queued, 3 * 630);
  for (int i = 0; i < 100; ++i) audioUpdate();  // the output plays nothing: the queue must not grow
  // At most five stretches, 3150 frames or about 71 ms of sound, however often the update is
  // called.
  EXPECT_LE(FakeOutput::queued, 5 * 630);

  const char* stillOpen = nullptr;
  EXPECT_FALSE(machineExitCheck(&stillOpen)) << "the device is open";
  // Taken down in the reverse order of the setup: the module is stopped before its voices close
  // and before it is freed, and the device closes last.
  audioStopModule();
  audioCloseVoices();
  audioFreeModule(loaded);
  audioCloseDevice();
  const char* why = nullptr;
  EXPECT_TRUE(machineExitCheck(&why)) << why;
}

TEST(Machine, ExitCheckNamesWhatWasLeftChanged) {
  struct Case {
    const char* name;
    void (*leave)();
    const char* reason;  // part of the reason; null: the check passes
  };
  // Static, so that the lambda of the restoring case can use it without a capture and still
  // convert to a plain function pointer.
  static InterruptHandler bios;
  const std::vector<Case> cases = {
      {"nothing", [] {}, nullptr},
      {"timer vector", [] { dosSetVector(8, [] {}); }, "08h"},
      {"keyboard vector", [] { dosSetVector(9, [] {}); }, "09h"},
      {"vector put back",
       [] {
         bios = dosGetVector(8);
         dosSetVector(8, [] {});
         // The same handler goes back in, so the vector matches its state after the boot and the
         // check has nothing to name.
         dosSetVector(8, bios);
       },
       nullptr},
      {"timer rate",
       [] {
         outPort(0x43, 0x34);
         outPort(0x40, 0x95);
         outPort(0x40, 0x42);
       },
       "timer"},
      {"audio kit",
       [] {
         audioInitialize();
         AudioDeviceRequest request{AudioAutoDevice, AudioFormat16BitStereo, 44100};
         audioOpenDevice(request);
       },
       "audio"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh boot: the restoring case has to pass although the two before
    // it left their vectors changed.
    bootWithCard(nullptr);
    c.leave();
    const char* why = nullptr;
    EXPECT_EQ(machineExitCheck(&why), c.reason == nullptr) << c.name;
    if (c.reason) { EXPECT_NE(std::string(why ? why : "").find(c.reason), std::string::npos) << why; }
  }
}

// The opens that never wait: a regular file (or a link to one) opens; a FIFO, with or without a
// process at its other end, a device and a folder are refused at once with what they are, and
// stay as they were.
TEST(RegularFile, OnlyARegularFileOpensAndNothingWaits) {
  TestFolder folder;
  std::ofstream(folder.file("file")) << "old bytes";
  std::filesystem::create_symlink("file", folder.file("link"));
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.file("folder"));
  struct Case {
    std::string path;
    const char* reading;  // the reason an open to read gives; null: it opens
    const char* writing;  // the same for an open to write
  };
  // A folder gives two different reasons: the system itself refuses to open one for writing, with
  // its own words, while an open to read would succeed and is turned down for the file's type.
  const std::vector<Case> cases = {
      {folder.file("file"), nullptr, nullptr},
      {folder.file("link"), nullptr, nullptr},
      {folder.file("missing"), "No such file or directory", nullptr},
      {folder.file("fifo"), "a FIFO, not a regular file", "a FIFO, not a regular file"},
      {"/dev/zero", "a device, not a regular file", "a device, not a regular file"},
      {folder.file("folder"), "a folder, not a regular file", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Reading comes first. The open to write creates the missing file and empties the existing
    // one, so the other order would change what the read finds.
    for (bool write : {false, true}) {
      std::string reason;
      std::FILE* file =
          write ? openRegularFileToWrite(c.path.c_str(), reason) : openRegularFileToRead(c.path.c_str(), reason);
      const char* expected = write ? c.writing : c.reading;
      EXPECT_EQ(file != nullptr, expected == nullptr) << reason;
      if (expected) { EXPECT_EQ(reason, expected); }
      if (file) std::fclose(file);
    }
  }
  EXPECT_EQ(readFile(folder.file("file")), "") << "an open to write starts the file anew";
  EXPECT_EQ(readFile(folder.file("missing")), "") << "an open to write makes a missing file";
  EXPECT_TRUE(std::filesystem::is_fifo(folder.file("fifo")));

  // A reader at the FIFO's other end: the open to write is refused all the same.
  int end = open(folder.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(end, 0);
  std::string reason;
  // With a reader present, a non-blocking open to write would succeed, where without one it fails
  // by itself. The refusal therefore has to come from the file's type.
  EXPECT_EQ(openRegularFileToWrite(folder.file("fifo").c_str(), reason), nullptr);
  EXPECT_EQ(reason, "a FIFO, not a regular file");
  close(end);
}

// A whole read up to a limit: a file of exactly the limit is whole, one byte more is too long and
// is not read past that byte, and what is no regular file is not opened.
TEST(RegularFile, ReadsAWholeFileUpToItsLimit) {
  TestFolder folder;
  constexpr size_t Limit = 70000;  // more than one read's chunk
  struct Case {
    const char* name;
    size_t size;
    FileRead result;
    // A file that is too long keeps the limit plus the one byte that proved it: 70,001 bytes,
    // whether the file has 70,001 or 700,000.
    size_t kept;
  };
  for (const Case& c : {Case{"empty", 0, FileRead::Whole, 0}, Case{"at the limit", Limit, FileRead::Whole, Limit},
                        Case{"one byte over", Limit + 1, FileRead::TooLong, Limit + 1},
                        Case{"far over", 10 * Limit, FileRead::TooLong, Limit + 1}}) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    // The temporary stream closes at the end of the statement, so all bytes are in the file before
    // it is read.
    std::ofstream(path) << std::string(c.size, 'x');
    std::string bytes, reason;
    EXPECT_EQ(readRegularFile(path.c_str(), Limit, bytes, reason), c.result);
    EXPECT_EQ(bytes.size(), c.kept);
  }
  std::string bytes, reason;
  // /dev/zero has no end, so it is refused by its type before any reading rather than by the
  // limit.
  EXPECT_EQ(readRegularFile("/dev/zero", Limit, bytes, reason), FileRead::NotOpened);
  EXPECT_EQ(reason, "a device, not a regular file");
}

}  // namespace
