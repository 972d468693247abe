// The keyboard and timer handlers on the machine's virtual clock, and the mouse calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/video_mode.h"
#include "input/input.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "support/machine_boot.h"

using namespace tarnwick;

namespace {

// Each test boots the emulated machine anew, then feeds scan bytes, waits for retraces or moves
// the mouse, and reads the outcome from the globals KeyState, TimerState and MouseState. A test
// that installs a handler also restores it before it ends.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bootWithCard(nullptr);
    // KeyState is a global that outlasts a test, so a key left held by one test would show up in
    // the next.
    for (auto flag : AllFlags) KeyState.*flag = 0;
  }

  // Runs parallel to FlagNames: entry i there names flag i here, so a new flag goes into both at
  // the same place. The order also fixes the expected strings: page down pressed before left still
  // reads "left pageDown".
  static constexpr InterruptShared<uint8_t> KeyStateRecord::*AllFlags[] = {
      &KeyStateRecord::up,       &KeyStateRecord::pageUp, &KeyStateRecord::down,   &KeyStateRecord::left,
      &KeyStateRecord::right,    &KeyStateRecord::enter,  &KeyStateRecord::escape, &KeyStateRecord::exportKey,
      &KeyStateRecord::pageDown, &KeyStateRecord::options};
  static constexpr const char* FlagNames[] = {"up",    "pageUp", "down",   "left",     "right",
                                              "enter", "escape", "export", "pageDown", "options"};

  // The names of the flags that are set, in table order, separated by blanks.
  static std::string heldKeys() {
    std::string held;
    for (size_t i = 0; i < std::size(AllFlags); ++i)
      if (KeyState.*AllFlags[i]) held += (held.empty() ? "" : " ") + std::string(FlagNames[i]);
    return held;
  }

  // Virtual time passes only while the program waits; a frame is one retrace (60 Hz).
  static void waitFrames(int frames) {
    // At 60 retraces a second, 30 frames are half a second of virtual time.
    for (int i = 0; i < frames; ++i) waitForRetrace();
  }
};

TEST_F(InputTest, ScanCodesSetAndClearTheirFlags) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* held;
  };
  // A release is the make code with bit 7 set, so 0x48 pressed is 0xC8 released. S (0x1F) and F3
  // (0x3D) share the options flag, and the break of either clears it even while the other is still
  // held.
  const Case cases[] = {
      {"cursor up", {0x48}, "up"},
      {"page up", {0x49}, "pageUp"},
      {"cursor down", {0x50}, "down"},
      {"cursor left", {0x4B}, "left"},
      {"cursor right", {0x4D}, "right"},
      {"enter", {0x1C}, "enter"},
      {"escape", {0x01}, "escape"},
      {"F2", {0x3C}, "export"},
      {"page down", {0x51}, "pageDown"},
      {"S", {0x1F}, "options"},
      {"F3", {0x3D}, "options"},
      {"every key pressed and released",
       {0x48, 0x49, 0x50, 0x4B, 0x4D, 0x1C, 0x01, 0x3C, 0x51, 0x1F,
        0xC8, 0xC9, 0xD0, 0xCB, 0xCD, 0x9C, 0x81, 0xBC, 0xD1, 0x9F},
       ""},
      {"typematic repeats keep the flag", {0x50, 0x50, 0x50}, "down"},
      {"grey up with its prefix", {0xE0, 0x48}, "up"},
      {"grey up released", {0xE0, 0x48, 0xE0, 0xC8}, ""},
      {"keypad up released by grey up's break", {0x48, 0xE0, 0xC8}, ""},
      {"grey page down and grey left", {0xE0, 0x51, 0xE0, 0x4B}, "left pageDown"},
      {"the prefix alone", {0xE0}, ""},
      {"S held, F3 pressed and released", {0x1F, 0x3D, 0xBD}, ""},
      {"F3 held, S released", {0x3D, 0x9F}, ""},
      {"other keys change nothing", {0x1E, 0x39, 0x3B, 0x9E}, ""},
      {"another key's break leaves a flag", {0x48, 0x9E, 0xB9}, "up"},
  };
  installKeyboard();
  for (const Case& c : cases) {
    // Most cases end with a key still held, and the handler stays installed throughout, so the
    // flags start from zero for each case.
    for (auto flag : AllFlags) KeyState.*flag = 0;
    for (uint8_t byte : c.bytes) machineKeyboardByte(byte);
    EXPECT_EQ(heldKeys(), c.held) << c.what;
  }
  restoreKeyboard();
}

TEST_F(InputTest, EveryKeyReachesTheBiosBuffer) {
  installKeyboard();
  machineKeyboardByte(0x1C);  // Enter, which the handler also takes
  machineKeyboardByte(0x9C);
  machineKeyboardByte(0x1E);  // A, which it does not
  machineKeyboardByte(0x9E);
  restoreKeyboard();
  int buffered = 0;
  // Four bytes went in, but only the two makes put a character in the buffer. Asking for the
  // status before each read ends the loop once the buffer is empty.
  while (dosInputStatus()) {
    dosReadNoEcho();
    ++buffered;
  }
  EXPECT_EQ(buffered, 2);
}

TEST_F(InputTest, BiosClockKeepsItsRateWhileTheTimerRunsFast) {
  installKeyboard();  // the program has started: the virtual clock moves
  installTimer();
  const uint32_t start = machineBiosTicks();
  int16_t highest = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    waitForRetrace();
    // Sampling on every frame shows both that the counter reaches 15 and that no frame sees it
    // higher.
    highest = std::max<int16_t>(highest, TimerState.TickCounter);
  }
  // 60 s x 1193182 / 65536 = 1092.4 ticks at 18.2 Hz.
  EXPECT_NEAR(double(machineBiosTicks() - start), 1092.4, 1.0);
  EXPECT_EQ(highest, 15) << "TickCounter runs up to 15 and stays there";

  // The wait is kept short because the counter stops at 15: half a second gives 18.2 / 2 = 9.1
  // ticks, while a full second would run into the stop and show nothing about the rate.
  TimerState.TickCounter = 0;
  waitFrames(30);  // half a second: about 9 ticks
  EXPECT_NEAR(double(TimerState.TickCounter), 9.1, 1.0);

  restoreTimer();
  // A new start value, because the same minute is measured again with the timer restored: the BIOS
  // clock must run at the same rate with and without the handler.
  const uint32_t afterRestore = machineBiosTicks();
  waitFrames(60 * 60);
  EXPECT_NEAR(double(machineBiosTicks() - afterRestore), 1092.4, 1.0);
  restoreKeyboard();
  const char* why = nullptr;
  EXPECT_TRUE(machineExitCheck(&why)) << why;
}

TEST_F(InputTest, MouseRangeReadsAndClicks) {
  setMouseRange();
  // Far outside the range on both axes, so the reading shows the limits themselves, 630 and 480.
  mouseDriverSetPosition(5000, 5000);
  readMouse();
  EXPECT_EQ(MouseState.x, 630);
  EXPECT_EQ(MouseState.y, 480);
  setMousePosition(12, 34);
  readMouse();
  EXPECT_EQ(MouseState.x, 12);
  EXPECT_EQ(MouseState.y, 34);

  // The driver holds `buttons` when readMouse runs and `previous` when readMouseButtons runs, so
  // `previous` is the later state of the two. Bit 0 is the left button and bit 1 the right.
  struct Case {
    uint16_t buttons, previous;
    bool click, rightClick;
  };
  // A click is one button down at the first reading and up at the second: 1 then 0 is a left
  // click, 2 then 0 a right one. Both buttons together (3) count as neither, and a button still
  // held (1 then 1) is not yet a click.
  const Case cases[] = {{1, 0, true, false},  {2, 0, false, true},  {3, 0, false, false},
                        {1, 1, false, false}, {2, 2, false, false}, {0, 0, false, false}};
  for (const Case& c : cases) {
    mouseDriverButtons(c.buttons);
    readMouse();
    mouseDriverButtons(c.previous);
    readMouseButtons();
    EXPECT_EQ(mouseClicked(), c.click) << c.buttons << " then " << c.previous;
    EXPECT_EQ(mouseRightClicked(), c.rightClick) << c.buttons << " then " << c.previous;
  }
}

}  // namespace
