// The VBE queries and mode search against configured cards, and the presentation of the pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/video_mode.h"
#include "input/input.h"
#include "platform/machine.h"
#include "support/machine_boot.h"

using namespace tarnwick;

namespace {

// Puts a 16-bit entry of the mode list together from two bytes, low byte first: 0x11 and 0x01 in
// slot 0 make 0x111.
uint16_t modeSlot(int slot) {
  return uint16_t(VideoModeState.ModeArea[2 * slot] | VideoModeState.ModeArea[2 * slot + 1] << 8);
}

// `count` listed 320x200x8 modes 0x200, 0x201, ... with a 640x480x16 mode at `matchAt`.
std::string longModeList(int count, int matchAt) {
  // Only the mode at matchAt can satisfy a 640x480x16 search, so the result tells whether that
  // entry survived in the list.
  std::string card = "modes=";
  for (int i = 0; i < count; ++i) {
    char mode[32];
    std::snprintf(mode, sizeof mode, "%s0x%X:%s", i ? "," : "", 0x200 + i, i == matchAt ? "640x480x16" : "320x200x8");
    card += mode;
  }
  return card;
}

TEST(VideoModeTest, ControllerQueryCopiesModeListAndStrings) {
  bootWithCard("modes=0x111:640x480x16,0x101:640x480x8");
  ASSERT_EQ(queryController(), ReplyOk);
  EXPECT_EQ(std::memcmp(VideoModeState.VbeInfo.vbeSignature, "VESA", 4), 0);
  // The pointers in the info block are offsets into ModeArea, and the list lies at its start, so 0
  // is a valid position here.
  EXPECT_EQ(uint32_t(VideoModeState.VbeInfo.videoModePtr), 0u);
  EXPECT_EQ(modeSlot(0), 0x111);
  EXPECT_EQ(modeSlot(1), 0x101);
  EXPECT_EQ(modeSlot(2), 0xFFFF);
  // The four strings follow the list one after the other, each with its zero.
  const uint32_t strings[] = {VideoModeState.VbeInfo.oemStringPtr, VideoModeState.VbeInfo.oemVendorNamePtr,
                              VideoModeState.VbeInfo.oemProductNamePtr, VideoModeState.VbeInfo.oemProductRevPtr};
  // Two modes and the 0xFFFF terminator take 3 * 2 = 6 bytes, so the first string starts at offset
  // 6.
  uint32_t expected = 6;
  for (uint32_t offset : strings) {
    EXPECT_EQ(offset, expected);
    expected += uint32_t(std::strlen(reinterpret_cast<const char*>(VideoModeState.ModeArea + offset))) + 1;
  }
  EXPECT_LE(expected, uint32_t(ModeAreaBytes));
}

TEST(VideoModeTest, NoVbeBios) {
  bootWithCard("none");
  EXPECT_EQ(queryController(), ReplyNoVbe);
}

TEST(VideoModeTest, ModeSearch) {
  struct Case {
    const char* card;
    uint8_t bitsPerPixel;
    int reply;
    uint8_t reservedMask;  // of the mode set
  };
  const Case cases[] = {
      {"modes=0x111:640x480x16", 16, ReplyOk, 0},
      {"modes=0x110:640x480x16r1", 16, ReplyNoMode, 0},  // 1:5:5:5 counts as 15 bits
      {"modes=0x110:640x480x16r1", 15, ReplyOk, 1},
      {"modes=0x110:640x480x16r1,0x111:640x480x16", 16, ReplyOk, 0},
      {"modes=0x112:640x480x32,0x101:640x480x8,0x114:800x600x16", 16, ReplyNoMode, 0},
      {"modes=0x111:640x480x16;refuse", 16, ReplyNoMode, 0},
      {"modes=0x111:640x480x16;memory=4", 16, ReplyNoMode, 0},  // too little memory: refused
  };
  for (const Case& c : cases) {
    bootWithCard(c.card);
    ASSERT_EQ(queryController(), ReplyOk) << c.card;
    // Width and height are expected even when the search fails; the frame buffer and page size are
    // checked only after a mode was set.
    ScreenRecord screen{};
    EXPECT_EQ(setModeByGeometry(640, 480, c.bitsPerPixel, screen), c.reply) << c.card;
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 480);
    if (c.reply != ReplyOk) continue;
    EXPECT_EQ(VideoModeState.ModeInfo.rsvdMaskSize, c.reservedMask) << c.card;
    EXPECT_NE(screen.frameBuffer, nullptr);
    EXPECT_EQ(screen.pageSize, 480u * VideoModeState.ModeInfo.bytesPerScanLine);
  }
}

TEST(VideoModeTest, ModeAreaCutsWhatDoesNotFit) {
  struct Case {
    int modes, matchAt;
    int reply;
    uint32_t oemString;  // its offset, 0 when it did not fit
  };
  // The area holds 512 modes and the terminator, 513 * 2 = 1026 bytes. With 500 modes the list
  // ends at 501 * 2 = 1002, which leaves 24 bytes for the first string and none for the second.
  const Case cases[] = {
      {600, 511, ReplyOk, 0},      // the last mode that fits is still found
      {600, 512, ReplyNoMode, 0},  // cut off with the rest of the list
      {512, 300, ReplyOk, 0},      // 512 modes and the terminator fill the area exactly
      {500, 0, ReplyOk, 1002},     // the card's first string (over 24 bytes) is cut at the end
  };
  for (const Case& c : cases) {
    bootWithCard(longModeList(c.modes, c.matchAt).c_str());
    ASSERT_EQ(queryController(), ReplyOk);
    // Entries past 512 are dropped, and the terminator then sits right behind the last one kept.
    const int kept = std::min(c.modes, 512);
    EXPECT_EQ(modeSlot(kept - 1), 0x200 + kept - 1) << c.modes;
    EXPECT_EQ(modeSlot(kept), 0xFFFF) << c.modes;
    EXPECT_EQ(uint32_t(VideoModeState.VbeInfo.oemStringPtr), c.oemString) << c.modes;
    EXPECT_EQ(uint32_t(VideoModeState.VbeInfo.oemVendorNamePtr), 0u) << c.modes;
    if (c.oemString) { EXPECT_EQ(VideoModeState.ModeArea[ModeAreaBytes - 1], 0) << "the cut string ends in a zero"; }
    ScreenRecord screen{};
    EXPECT_EQ(setModeByGeometry(640, 480, 16, screen), c.reply) << c.modes << " " << c.matchAt;
  }
}

// Boots a card and sets a real 640x480x16 mode for each test, in the order controller query, mode
// query, mode set. TearDown clears VideoModeState so that OneMegabyteMode, which one test switches
// on, does not reach the next.
class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bootWithCard(nullptr);
    ASSERT_EQ(queryController(), ReplyOk);
    ASSERT_EQ(queryModeInfo(0x111), ReplyOk);
    ASSERT_EQ(setModeByGeometry(640, 480, 16, screen), ReplyOk);
    // Drawing starts directly in video memory with page 0 as the back page, so the first
    // presentation shows page 0 and makes page 1 the new back page.
    DisplayState = {screen.frameBuffer, screen.frameBuffer, BytesPerLine, 0};
  }
  void TearDown() override { VideoModeState = {}; }

  // One pixel is enough to identify the page on display, because fill gives all visible pixels of
  // a page the same value.
  static uint16_t shownPixel() {
    std::vector<uint16_t> page(PageWidth * PageHeight);
    EXPECT_TRUE(cardVisiblePage(page.data()));
    return page[0];
  }
  static void fill(uint8_t* at, uint16_t value) {
    auto* pixels = reinterpret_cast<uint16_t*>(at);
    std::fill(pixels, pixels + ScreenBytes / 2, value);
  }

  ScreenRecord screen{};
};

TEST_F(PresentationTest, PageFlipShowsLinesZeroThenFiveTwelve) {
  fill(screen.frameBuffer, 0x1111);
  fill(screen.frameBuffer + PageStride, 0x2222);  // line 512
  const uint16_t expected[] = {0x1111, 0x2222, 0x1111};
  const uint8_t backPages[] = {1, 0, 1};
  for (int i = 0; i < 3; ++i) {
    presentBackPage();
    EXPECT_EQ(DisplayState.backPage, backPages[i]) << "presentation " << i;
    EXPECT_EQ(shownPixel(), expected[i]) << "presentation " << i;
  }
}

TEST_F(PresentationTest, OneMegabyteModeCopiesTheFinishedPage) {
  VideoModeState.OneMegabyteMode = true;
  std::vector<uint8_t> system(2000000);
  // Drawing moves to system memory, which has to hold both pages, while the frame buffer receives
  // only the finished one.
  DisplayState.drawBase = system.data();
  fill(system.data(), 0xAAAA);
  fill(system.data() + PageStride, 0x5555);
  fill(screen.frameBuffer + ScreenBytes, 0x7777);  // beyond the page: never written
  // The back page still alternates in this mode, so the copies come from page 0, page 1 and page 0
  // again.
  const uint16_t copied[] = {0xAAAA, 0x5555, 0xAAAA};
  for (int i = 0; i < 3; ++i) {
    presentBackPage();
    const auto* shown = reinterpret_cast<const uint16_t*>(screen.frameBuffer);
    EXPECT_EQ(shown[0], copied[i]) << i;
    // The last pixel of the page and the first one behind it together pin the length of the copy
    // to exactly ScreenBytes.
    EXPECT_EQ(shown[ScreenBytes / 2 - 1], copied[i]) << i;
    EXPECT_EQ(shown[ScreenBytes / 2], 0x7777) << i;
    EXPECT_EQ(shownPixel(), copied[i]) << "the display start stays at line 0";
  }
  // The last presentation left 0xAA in this byte of video memory, so 0x12 can only arrive there
  // through the call below.
  system[0] = 0x12;
  copyPageZeroToVideoMemory();
  EXPECT_EQ(screen.frameBuffer[0], 0x12);
}

TEST_F(PresentationTest, RetraceWaitReturnsOncePerRetrace) {
  installKeyboard();  // the program has started: the virtual clock moves while it waits
  waitForRetrace();   // now inside a retrace
  // Counting starts right after a completed wait. A wait that returned again within the same
  // retrace would leave the count unchanged, and one that missed a retrace would raise it by more
  // than 1.
  uint64_t previous = machineRetraceCount();
  for (int i = 0; i < 5; ++i) {
    waitForRetrace();
    const uint64_t now = machineRetraceCount();
    EXPECT_EQ(now, previous + 1);
    previous = now;
  }
  restoreKeyboard();
}

}  // namespace
