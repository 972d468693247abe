// The SDL host's parts that work without a display: scan codes, host keys, scaling, mouse
// motion, the audio queue bound, retrace pacing, settings, the page texture's pixel widening and
// screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL2/SDL_pixels.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/sdl/page_texture.h"
#include "host/sdl/pixel_widening.h"
#include "host/sdl/retrace_pacing.h"
#include "host/sdl/scan_codes.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_input.h"
#include "host/sdl/sdl_settings.h"
#include "host/sdl/smooth_scaling.h"
#include "host/sdl/window_memory.h"
#include "host/sdl/window_scaling.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/ports.h"
#include "support/machine_boot.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

std::vector<uint8_t> bytesFor(SDL_Scancode key, bool released) {
  uint8_t bytes[2];
  const int count = keyScanBytes(key, released, bytes);
  return {bytes, bytes + count};
}

TEST(ScanCodes, KeysByPositionGiveSetOneBytes) {
  struct Case {
    SDL_Scancode key;
    bool released;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {SDL_SCANCODE_ESCAPE, false, {0x01}},
      {SDL_SCANCODE_ESCAPE, true, {0x81}},
      {SDL_SCANCODE_A, false, {0x1E}},
      {SDL_SCANCODE_S, true, {0x9F}},
      {SDL_SCANCODE_RETURN, false, {0x1C}},
      {SDL_SCANCODE_F2, false, {0x3C}},
      {SDL_SCANCODE_F3, true, {0xBD}},
      {SDL_SCANCODE_LCTRL, false, {0x1D}},
      {SDL_SCANCODE_SLASH, false, {0x35}},
      {SDL_SCANCODE_F12, false, {0x58}},
      {SDL_SCANCODE_NONUSBACKSLASH, false, {0x56}},
      // The keypad's own cursor keys have no prefix; the grey ones share their codes behind E0h.
      {SDL_SCANCODE_KP_8, false, {0x48}},
      {SDL_SCANCODE_UP, false, {0xE0, 0x48}},
      {SDL_SCANCODE_UP, true, {0xE0, 0xC8}},
      {SDL_SCANCODE_DOWN, false, {0xE0, 0x50}},
      {SDL_SCANCODE_LEFT, false, {0xE0, 0x4B}},
      {SDL_SCANCODE_RIGHT, true, {0xE0, 0xCD}},
      {SDL_SCANCODE_PAGEUP, false, {0xE0, 0x49}},
      {SDL_SCANCODE_PAGEDOWN, true, {0xE0, 0xD1}},
      {SDL_SCANCODE_HOME, false, {0xE0, 0x47}},
      {SDL_SCANCODE_END, false, {0xE0, 0x4F}},
      {SDL_SCANCODE_INSERT, false, {0xE0, 0x52}},
      {SDL_SCANCODE_DELETE, false, {0xE0, 0x53}},
      {SDL_SCANCODE_RCTRL, false, {0xE0, 0x1D}},
      {SDL_SCANCODE_RALT, true, {0xE0, 0xB8}},
      {SDL_SCANCODE_KP_ENTER, false, {0xE0, 0x1C}},
      {SDL_SCANCODE_KP_DIVIDE, false, {0xE0, 0x35}},
      // Keys a PC keyboard does not have send nothing.
      {SDL_SCANCODE_F13, false, {}},
      {SDL_SCANCODE_UNKNOWN, false, {}},
      {SDL_Scancode(SDL_NUM_SCANCODES), false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bytesFor(c.key, c.released), c.bytes) << SDL_GetScancodeName(c.key) << (c.released ? " up" : " down");
}

TEST(ScanCodes, EveryKeyHasItsOwnMakeCode) {
  // Two positions sending the same code would make the program see the wrong key; the only
  // shared one is the key beside Enter, which US and ISO keyboards report differently.
  std::map<std::pair<uint8_t, bool>, SDL_Scancode> seen;
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    const KeyScanCode code = keyScanCode(SDL_Scancode(key));
    if (code.make == 0) continue;
    EXPECT_LT(code.make, 0x80) << SDL_GetScancodeName(SDL_Scancode(key));
    auto [at, fresh] = seen.emplace(std::pair{code.make, code.extended}, SDL_Scancode(key));
    if (!fresh) {
      EXPECT_TRUE(at->second == SDL_SCANCODE_BACKSLASH && key == SDL_SCANCODE_NONUSHASH)
          << SDL_GetScancodeName(at->second) << " and " << SDL_GetScancodeName(SDL_Scancode(key));
    }
  }
}

SDL_KeyboardEvent keyEvent(SDL_Scancode key, bool down, uint16_t modifiers = 0, bool repeat = false) {
  SDL_KeyboardEvent event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.repeat = repeat;
  event.keysym.scancode = key;
  event.keysym.mod = modifiers;
  return event;
}

TEST(HostKeys, AreKeptFromTheProgram) {
  bootWithCard(nullptr);
  SdlInput input;
  struct Step {
    SDL_KeyboardEvent event;
    HostKey action;
    uint8_t latch;  // port 60h afterwards: the last byte the program was sent
  };
  const std::vector<Step> steps = {
      {keyEvent(SDL_SCANCODE_A, true), HostKey::None, 0x1E},
      {keyEvent(SDL_SCANCODE_F12, true), HostKey::Screenshot, 0x1E},
      {keyEvent(SDL_SCANCODE_F12, true, 0, true), HostKey::None, 0x1E},  // held: no second shot
      {keyEvent(SDL_SCANCODE_F12, false), HostKey::None, 0x1E},
      {keyEvent(SDL_SCANCODE_F11, true), HostKey::ToggleFullscreen, 0x1E},
      {keyEvent(SDL_SCANCODE_F11, false), HostKey::None, 0x1E},
      {keyEvent(SDL_SCANCODE_LALT, true, KMOD_LALT), HostKey::None, 0x38},
      {keyEvent(SDL_SCANCODE_RETURN, true, KMOD_LALT), HostKey::ToggleFullscreen, 0x38},
      {keyEvent(SDL_SCANCODE_LALT, false), HostKey::None, 0xB8},
      {keyEvent(SDL_SCANCODE_RETURN, false), HostKey::None, 0xB8},  // its release stays too
      {keyEvent(SDL_SCANCODE_RETURN, true), HostKey::None, 0x1C},   // Enter alone is the program's
      {keyEvent(SDL_SCANCODE_DOWN, true), HostKey::None, 0x50},
      {keyEvent(SDL_SCANCODE_DOWN, true, 0, true), HostKey::None, 0x50},  // typematic: make again
      {keyEvent(SDL_SCANCODE_DOWN, false), HostKey::None, 0xD0},
      // Enter held, then Alt: Enter's repeats and its release stay the program's.
      {keyEvent(SDL_SCANCODE_RETURN, false), HostKey::None, 0x9C},
      {keyEvent(SDL_SCANCODE_RETURN, true), HostKey::None, 0x1C},
      {keyEvent(SDL_SCANCODE_LALT, true, KMOD_LALT), HostKey::None, 0x38},
      {keyEvent(SDL_SCANCODE_RETURN, true, KMOD_LALT, true), HostKey::None, 0x1C},
      {keyEvent(SDL_SCANCODE_RETURN, false, KMOD_LALT), HostKey::None, 0x9C},
      // A repeat never becomes a host key, even of a key the host did not see go down.
      {keyEvent(SDL_SCANCODE_F11, true, 0, true), HostKey::None, 0x57},
      {keyEvent(SDL_SCANCODE_F11, false), HostKey::None, 0xD7},
      {keyEvent(SDL_SCANCODE_LALT, false), HostKey::None, 0xB8},
      {keyEvent(SDL_SCANCODE_F10, true, KMOD_LCTRL), HostKey::ReleaseMouse, 0xB8},
      {keyEvent(SDL_SCANCODE_F10, false, KMOD_LCTRL), HostKey::None, 0xB8},
      {keyEvent(SDL_SCANCODE_F10, true), HostKey::None, 0x44},  // F10 alone is the program's
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(handleKeyEvent(input, steps[i].event), steps[i].action) << "step " << i;
    EXPECT_EQ(inPort(0x60), steps[i].latch) << "step " << i;
  }
  // Focus lost with F10 and Up held: both come up, and a later release sends nothing more.
  handleKeyEvent(input, keyEvent(SDL_SCANCODE_UP, true));
  std::vector<uint8_t> sent;
  for (int key : {SDL_SCANCODE_F10, SDL_SCANCODE_UP}) {
    releaseEverything(input);
    sent.push_back(inPort(0x60));
    handleKeyEvent(input, keyEvent(SDL_Scancode(key), false));
    sent.push_back(inPort(0x60));
  }
  EXPECT_EQ(sent, (std::vector<uint8_t>{0xC8, 0xC8, 0xC8, 0xC8}));
}

SDL_MouseButtonEvent buttonEvent(uint8_t button, bool down) {
  SDL_MouseButtonEvent event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button = button;
  return event;
}

MouseRegisters readDriver() {
  MouseRegisters regs{3, 0, 0, 0};
  mouseInterrupt(regs);
  return regs;
}

// The click that takes the mouse is not the program's; buttons never stay down after focus loss;
// motion moves the driver only while the mouse is taken.
TEST(HostMouse, ClicksAndMotionReachTheDriver) {
  bootWithCard(nullptr);
  MouseRegisters range{7, 0, 0, 630};
  mouseInterrupt(range);
  range = {8, 0, 0, 480};
  mouseInterrupt(range);
  mouseDriverSetPosition(100, 100);
  SdlInput input;
  SDL_MouseMotionEvent motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.xrel = 10;
  motion.yrel = -4;

  handleMouseMotion(input, motion, 0.5);
  EXPECT_EQ(readDriver().cx, 100);  // not taken yet
  struct Step {
    SDL_MouseButtonEvent event;
    uint16_t buttons;
  };
  const std::vector<Step> steps = {
      {buttonEvent(SDL_BUTTON_LEFT, true), 0},  // takes the mouse
      {buttonEvent(SDL_BUTTON_LEFT, false), 0},  {buttonEvent(SDL_BUTTON_RIGHT, true), 2},
      {buttonEvent(SDL_BUTTON_LEFT, true), 3},   {buttonEvent(SDL_BUTTON_MIDDLE, true), 3},
      {buttonEvent(SDL_BUTTON_RIGHT, false), 1},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    handleMouseButton(input, steps[i].event);
    EXPECT_EQ(readDriver().bx, steps[i].buttons) << "step " << i;
  }
  handleMouseMotion(input, motion, 0.5);
  EXPECT_EQ(readDriver().cx, 105);
  EXPECT_EQ(readDriver().dx, 98);
  releaseMouse(input);
  EXPECT_EQ(readDriver().bx, 0);
  handleMouseMotion(input, motion, 0.5);
  EXPECT_EQ(readDriver().cx, 105);
}

SDL_MouseWheelEvent wheelEvent(int steps, bool flipped = false) {
  SDL_MouseWheelEvent event{};
  event.type = SDL_MOUSEWHEEL;
  event.y = steps;
  event.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return event;
}

// Each step a press of Up or Down held for 50 ms and two retraces, released for a retrace; port
// 60h shows the last byte the program was sent (the E0h prefix comes before each).
TEST(HostWheel, EachStepIsOnePressOfAnArrowKey) {
  bootWithCard(nullptr);
  SdlInput input;
  constexpr uint64_t Ms = 1'000'000;
  handleMouseWheel(input, wheelEvent(2));
  struct Step {
    uint64_t ms, retrace;
    uint8_t latch;
  };
  const std::vector<Step> steps = {
      {0, 0, 0x48},   {55, 1, 0x48},   // held for two retraces ...
      {60, 2, 0xC8},  {65, 2, 0xC8},   // ... then released for a retrace
      {70, 3, 0x48},  {110, 5, 0x48},  // the second step, held for 50 ms
      {125, 5, 0xC8}, {200, 9, 0xC8},  // two steps, two presses
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    advanceWheel(input, steps[i].ms * Ms, steps[i].retrace);
    EXPECT_EQ(inPort(0x60), steps[i].latch) << "step " << i;
  }
  // Towards the user (or away with the direction flipped): Down. A step the other way drops the
  // queue; more than eight steps at once are not all kept.
  uint64_t ms = 310, retrace = 10;
  auto presses = [&](uint8_t make) {
    int count = 0;
    for (const uint64_t end = ms + 3000; ms < end; ms += 17, ++retrace) {
      const uint8_t before = inPort(0x60);
      advanceWheel(input, ms * Ms, retrace);
      count += before != make && inPort(0x60) == make;
    }
    return count;
  };
  handleMouseWheel(input, wheelEvent(-1));
  handleMouseWheel(input, wheelEvent(-2, true));
  EXPECT_EQ(presses(0x50), 0);
  handleMouseWheel(input, wheelEvent(2, true));
  EXPECT_EQ(presses(0x50), 2);
  handleMouseWheel(input, wheelEvent(20));
  EXPECT_EQ(presses(0x48), 8);
  EXPECT_EQ(inPort(0x60), 0xC8);

  // A key the keyboard holds is left to it; focus lost ends a press under way.
  handleKeyEvent(input, keyEvent(SDL_SCANCODE_UP, true));
  handleMouseWheel(input, wheelEvent(1));
  advanceWheel(input, (ms += 1000) * Ms, retrace += 5);
  advanceWheel(input, (ms += 1000) * Ms, retrace += 5);
  EXPECT_EQ(inPort(0x60), 0x48) << "the wheel released a held key";
  handleKeyEvent(input, keyEvent(SDL_SCANCODE_UP, false));
  handleMouseWheel(input, wheelEvent(-1));
  advanceWheel(input, (ms += 1000) * Ms, retrace += 5);
  EXPECT_EQ(inPort(0x60), 0x50);
  releaseEverything(input);
  EXPECT_EQ(inPort(0x60), 0xD0);
}

TEST(WindowScaling, PagePlacedWithAspectKept) {
  struct Case {
    int width, height;
    bool smooth;
    PageRect place;
  };
  const std::vector<Case> cases = {
      {640, 480, false, {0, 0, 640, 480}},
      {1279, 959, false, {319, 239, 640, 480}},  // one pixel short of 2x stays 1x
      {1280, 960, false, {0, 0, 1280, 960}},
      {1920, 1080, false, {320, 60, 1280, 960}},
      {1920, 1080, true, {240, 0, 1440, 1080}},
      {800, 1000, false, {80, 260, 640, 480}},
      {800, 1000, true, {0, 200, 800, 600}},
      {2560, 1600, false, {320, 80, 1920, 1440}},  // a high-DPI output of a 1280x800 window
      {320, 240, false, {0, 0, 320, 240}},         // smaller than the page: shrunk to fit
      {0, 0, false, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    const PageRect place = placePage(c.width, c.height, c.smooth);
    EXPECT_EQ(std::tie(place.x, place.y, place.w, place.h), std::tie(c.place.x, c.place.y, c.place.w, c.place.h))
        << c.width << "x" << c.height << (c.smooth ? " smooth" : "");
  }
}

TEST(WindowScaling, FirstScaleFitsTheDesktop) {
  EXPECT_EQ(initialWindowScale(0, 1920, 1040), 2);
  EXPECT_EQ(initialWindowScale(0, 3840, 2100), 4);
  EXPECT_EQ(initialWindowScale(0, 600, 400), 1);
  EXPECT_EQ(initialWindowScale(3, 800, 600), 1);    // asked for more than fits: clamped
  EXPECT_EQ(initialWindowScale(2, 3840, 2100), 2);  // asked for: kept
}

TEST(WindowScaling, MotionBecomesPageUnitsWithoutLosingFractions) {
  struct Case {
    PageRect place;
    int windowWidth, outputWidth;
    double unitsPerPoint;
  };
  const std::vector<Case> cases = {
      {{0, 0, 640, 480}, 640, 640, 1.0},
      {{0, 0, 1280, 960}, 1280, 1280, 0.5},
      {{0, 0, 1280, 960}, 640, 1280, 1.0},  // high DPI: two pixels per point
      {{240, 0, 1440, 1080}, 1920, 1920, 640.0 / 1440},
  };
  for (const Case& c : cases) {
    const double units = pageUnitsPerPoint(c.place, c.windowWidth, c.outputWidth);
    EXPECT_DOUBLE_EQ(units, c.unitsPerPoint);
    // Many small moves add up to what one large move gives, in both directions.
    for (int direction : {1, -1}) {
      PageMotion motion;
      int total = 0;
      for (int i = 0; i < 999; ++i) total += scaleMotion(motion, direction, -direction, units).dx;
      EXPECT_NEAR(total, direction * 999 * units, 1.0);
    }
  }
}

TEST(AudioQueue, PlanPrimesAfterARunDryAndNeverPassesTheLimit) {
  const AudioQueueBounds bounds = audioQueueBounds(44100);
  EXPECT_EQ(bounds.primeFrames, 1260);
  EXPECT_EQ(bounds.limitFrames, 3150);
  struct Case {
    int queued, incoming;
    AudioQueuePlan plan;
  };
  const std::vector<Case> cases = {
      {0, 630, {630, 630}},  // dry: silence first, so the next tick comes in time
      {0, 2000, {0, 2000}},  // already more than the prime
      {0, 4000, {0, 3150}}, {700, 630, {0, 630}}, {2520, 1260, {0, 630}},  // cut at the limit
      {3150, 630, {0, 0}},  {4000, 630, {0, 0}},
  };
  for (const Case& c : cases) {
    const AudioQueuePlan plan = planAudioQueue(c.queued, c.incoming, bounds);
    EXPECT_EQ(plan.silenceFrames, c.plan.silenceFrames) << c.queued << " + " << c.incoming;
    EXPECT_EQ(plan.frames, c.plan.frames) << c.queued << " + " << c.incoming;
  }
}

// A 70 Hz producer with jittery ticks against a device that takes 512 frames at a time: the
// queue never runs dry once started and never holds more than the limit, also when the device
// clock is slower than the timer's (the lag cannot grow).
TEST(AudioQueue, SteadyRunNeitherRunsDryNorLags) {
  const int rate = 44100;
  const AudioQueueBounds bounds = audioQueueBounds(rate);
  for (double deviceSpeed : {1.0, 0.995}) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.003);
    double nextTick = 0, nextPull = 0;
    int queued = 0, dryPulls = 0, most = 0;
    const double tickPeriod = 1.0 / 70, pullPeriod = 512.0 / (rate * deviceSpeed);
    while (nextTick < 60.0) {
      if (nextTick + jitter(random) <= nextPull) {
        const AudioQueuePlan plan = planAudioQueue(queued, rate / 70, bounds);
        queued += plan.silenceFrames + plan.frames;
        most = std::max(most, queued);
        nextTick += tickPeriod;
      } else {
        if (nextPull > 0.1 && queued < 512) ++dryPulls;
        queued = std::max(0, queued - 512);
        nextPull += pullPeriod;
      }
    }
    EXPECT_EQ(dryPulls, 0) << "device speed " << deviceSpeed;
    EXPECT_LE(most, bounds.limitFrames) << "device speed " << deviceSpeed;
  }
}

// The host loop as it runs: sleep as told (the sleep may overrun by up to a millisecond), look at
// the retrace count. Once the rate is learnt (a few frames), every retrace is seen, once, within
// a couple of milliseconds, and the host wakes only a few times per frame.
TEST(RetracePacing, SeesEveryRetraceWithoutSpinning) {
  for (double hz : {60.0, 70.0, 85.0}) {
    const uint64_t period = uint64_t(1e9 / hz);
    std::mt19937 random(3);
    std::uniform_int_distribution<uint64_t> overrun(0, 1'000'000);
    RetracePacer pacer;
    uint64_t now = 5'000'000, looks = 0, missed = 0, lateMost = 0;
    const uint64_t frames = 600;
    while (now < frames * period) {
      const uint64_t retrace = now / period;
      const uint64_t shown = pacer.shownRetrace;
      if (takeNewRetrace(pacer, retrace, now)) {
        if (retrace > 20 && retrace != shown + 1) ++missed;
        if (retrace > 20) lateMost = std::max(lateMost, now - retrace * period);
      }
      now += uint64_t(millisecondsToNextLook(pacer, now)) * 1'000'000 + overrun(random);
      ++looks;
    }
    EXPECT_EQ(missed, 0u) << hz << " Hz";
    EXPECT_LE(lateMost, 2'100'000u) << hz << " Hz";
    EXPECT_LE(looks, frames * 5) << hz << " Hz";
    EXPECT_NEAR(double(pacer.period), double(period), 300'000.0) << hz << " Hz";
  }
}

std::map<std::string, std::string> FakeEnvironment;
const char* fakeGetenv(const char* name) {
  auto it = FakeEnvironment.find(name);
  return it == FakeEnvironment.end() ? nullptr : it->second.c_str();
}

TEST(SdlSettings, ReadFromTheEnvironmentWithBadValuesIgnored) {
  struct Case {
    std::map<std::string, std::string> environment;
    int scale;
    bool smooth;
    std::optional<bool> fullscreen;  // unset: as the window was left
    std::string folder;
    std::string memory;
  };
  const std::vector<Case> cases = {
      {{}, 0, false, std::nullopt, ".", ""},
      {{{"TARNWICK_SCALE", "3"},
        {"TARNWICK_SMOOTH", "1"},
        {"TARNWICK_FULLSCREEN", "1"},
        {"TARNWICK_SCREENSHOTS", "/tmp/shots"},
        {"HOME", "/home/reader"}},
       3,
       true,
       true,
       "/tmp/shots",
       "/home/reader/.config/tarnwick/window"},
      {{{"TARNWICK_SCALE", "0"}, {"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/reader"}},
       0,
       false,
       std::nullopt,
       ".",
       "/cfg/tarnwick/window"},
      // A relative config folder is no config folder.
      {{{"TARNWICK_SCALE", "17"}, {"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/h"}},
       0,
       false,
       std::nullopt,
       ".",
       "/h/.config/tarnwick/window"},
      {{{"TARNWICK_SCALE", "2x"}, {"XDG_CONFIG_HOME", "cfg"}}, 0, false, std::nullopt, ".", ""},
      {{{"TARNWICK_SMOOTH", "yes"}, {"TARNWICK_FULLSCREEN", "0"}}, 0, false, false, ".", ""},
      {{{"TARNWICK_SCREENSHOTS", ""}, {"TARNWICK_FULLSCREEN", "on"}}, 0, false, std::nullopt, ".", ""},
  };
  for (const Case& c : cases) {
    FakeEnvironment = c.environment;
    const SdlSettings settings = parseSdlSettings(fakeGetenv);
    EXPECT_EQ(settings.scale, c.scale);
    EXPECT_EQ(settings.smooth, c.smooth);
    EXPECT_EQ(settings.fullscreen, c.fullscreen);
    EXPECT_EQ(settings.screenshotFolder, c.folder);
    EXPECT_EQ(settings.windowMemory, c.memory);
  }
}

TEST(WindowMemory, RecordsReadBackAndDamagedOnesAreRefused) {
  const WindowPlace place{-20, 35, 1280, 960, true};
  const std::optional<WindowPlace> back = parseWindowPlace(formatWindowPlace(place));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::tie(back->x, back->y, back->width, back->height, back->fullscreen),
            std::tie(place.x, place.y, place.width, place.height, place.fullscreen));
  for (const char* damaged : {
           "",
           "position 1 2\nsize 640 480\n",                         // a line missing
           "position 1 2\nsize 640 480\nfullscreen 2\n",           // not 0 or 1
           "position 1 2\nsize 0 480\nfullscreen 0\n",             // no size
           "position 1 2\nsize 640 99999\nfullscreen 0\n",         // beyond any display
           "position 1 2 3\nsize 640 480\nfullscreen 0\n",         // a word too many
           "position 1 x\nsize 640 480\nfullscreen 0\n",           // not a number
           "position 1 2\nsize 640 480\nfullscreen 0\nwidth 9\n",  // a line it does not know
       })
    EXPECT_FALSE(parseWindowPlace(damaged)) << damaged;
}

// Written whole into folders made as needed, read back; a missing file is no window and no
// message; a folder that can't be made is said in one line.
TEST(WindowMemory, RememberedInTheConfigFolder) {
  TestFolder scratch;
  const std::string path = scratch.file("config/tarnwick/window");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(recallWindowPlace(path));
  rememberWindowPlace(path, {100, 150, 800, 600, false});
  const std::optional<WindowPlace> back = recallWindowPlace(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::make_tuple(back->x, back->y, back->width, back->height), std::make_tuple(100, 150, 800, 600));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::ofstream(scratch.file("plain")) << "a file, not a folder";
  testing::internal::CaptureStderr();
  rememberWindowPlace(scratch.file("plain/tarnwick/window"), {0, 0, 640, 480, false});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("tarnwick: cannot remember the window in ", 0), 0u) << said;
}

// Whatever stands under the file's name or its new file's, nothing waits, nothing grows with the
// file, nothing is written through a link but to the file it names: each case is said in at most
// one line and gives no window.
TEST(WindowMemory, HostileFilesNeitherWaitNorGrow) {
  struct Case {
    const char* name;
    std::function<void(const TestFolder&, const std::string& path)> make;
    const char* recalled;  // how recalling it begins on standard error; null: nothing said
    bool remembered;       // whether remembering it then writes a record
  };
  const std::string beside = "." + std::string("window.") + std::to_string(getpid()) + ".0.part";
  const std::vector<Case> cases = {
      {"a FIFO", [](const TestFolder&, const std::string& path) { mkfifo(path.c_str(), 0600); },
       "tarnwick: cannot read PATH (a FIFO, not a regular file)", false},
      {"a link to /dev/zero", [](const TestFolder&, const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "tarnwick: cannot read PATH (a device, not a regular file)", false},
      {"a folder", [](const TestFolder&, const std::string& path) { std::filesystem::create_directory(path); },
       "tarnwick: cannot read PATH (a folder, not a regular file)", false},
      {"100 MB of a sparse file",
       [](const TestFolder&, const std::string& path) {
         std::ofstream{path}.close();
         std::filesystem::resize_file(path, 100'000'000);
       },
       "tarnwick: PATH is more than 4096 bytes, not a window record", true},
      {"a FIFO at the old new file's name",
       [](const TestFolder&, const std::string& path) { mkfifo((path + ".new").c_str(), 0600); }, nullptr, true},
      {"a link at the new file's name",
       [&](const TestFolder& scratch, const std::string& path) {
         std::ofstream(scratch.file("victim")) << "the user's";
         std::filesystem::create_symlink(scratch.file("victim"), std::filesystem::path(path).parent_path() / beside);
       },
       nullptr, true},
      {"a dangling link", [](const TestFolder& scratch, const std::string& path) {
         std::filesystem::create_symlink(scratch.file("elsewhere"), path); }, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder scratch;
    const std::string path = scratch.file("tarnwick/window");
    std::filesystem::create_directories(scratch.file("tarnwick"));
    c.make(scratch, path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recallWindowPlace(path));
    std::string said = testing::internal::GetCapturedStderr();
    if (c.recalled) {
      std::string expected = c.recalled;
      expected.replace(expected.find("PATH"), 4, path);
      EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
    }
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), c.recalled ? 1 : 0) << said;
    testing::internal::CaptureStderr();
    rememberWindowPlace(path, {10, 20, 800, 600, false});
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.remembered ? 0 : 1) << said;
    testing::internal::CaptureStderr();
    EXPECT_EQ(recallWindowPlace(path).has_value(), c.remembered);
    testing::internal::GetCapturedStderr();
    if (std::filesystem::exists(scratch.file("victim"))) {
      EXPECT_EQ(readFile(scratch.file("victim")), "the user's");
    }
  }
}

// A link at the name is followed: the file it names holds the record and the link stays.
TEST(WindowMemory, LinkIsKept) {
  TestFolder scratch;
  std::filesystem::create_directories(scratch.file("config/tarnwick"));
  std::ofstream(scratch.file("kept")) << "position 1 2\nsize 700 500\nfullscreen 0\n";
  const std::string path = scratch.file("config/tarnwick/window");
  std::filesystem::create_symlink(scratch.file("kept"), path);
  rememberWindowPlace(path, {5, 6, 800, 600, true});
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  const std::optional<WindowPlace> back = recallWindowPlace(scratch.file("kept"));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::make_tuple(back->x, back->width, back->fullscreen), std::make_tuple(5, 800, true));
}

TEST(PageTexture, FormatChoiceAndWidening) {
  auto infoWith = [](std::vector<Uint32> formats) {
    SDL_RendererInfo info{};
    info.num_texture_formats = Uint32(formats.size());
    for (size_t i = 0; i < formats.size(); ++i) info.texture_formats[i] = formats[i];
    return info;
  };
  EXPECT_EQ(choosePageFormat(infoWith({SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB565})), SDL_PIXELFORMAT_RGB565);
  EXPECT_EQ(choosePageFormat(infoWith({SDL_PIXELFORMAT_YV12, SDL_PIXELFORMAT_ABGR8888})), SDL_PIXELFORMAT_ABGR8888);
  EXPECT_EQ(choosePageFormat(infoWith({SDL_PIXELFORMAT_YV12})), SDL_PIXELFORMAT_RGB565);

  const std::vector<uint16_t> in = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410};
  struct Case {
    uint32_t format;
    std::vector<uint32_t> out;
  };
  const std::vector<Case> cases = {
      {SDL_PIXELFORMAT_RGB888, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284}},
      {SDL_PIXELFORMAT_ABGR8888, {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF848284}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> out(in.size());
    widenRgb565(in.data(), out.data(), int(in.size()), c.format);
    EXPECT_EQ(out, c.out) << SDL_GetPixelFormatName(c.format);
  }
}

// Every RGB565 value in both byte orders: 5 and 6 bits widened with their top bits repeated
// below, the fourth byte 0xFF. Widened at once, the values go through the vector code where the
// processor has it; in runs of 63, through each width it has (32, 16) and the plain loop (15) alike.
TEST(PixelWidening, EveryValueInBothOrders) {
  std::vector<uint16_t> in(65536 + 31);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint16_t(i * 40503u);  // odd step: every value
  auto channel = [](uint32_t value, int bits) {
    return bits == 5 ? (value << 3 | value >> 2) : (value << 2 | value >> 4);
  };
  for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
    for (size_t run : {in.size(), size_t(63)}) {
      std::vector<uint32_t> out(in.size());
      for (size_t at = 0; at < in.size(); at += run)
        widenRgb565(in.data() + at, out.data() + at, int(std::min(run, in.size() - at)), format);
      size_t wrong = 0;
      for (size_t i = 0; i < in.size(); ++i) {
        const uint32_t r = channel(in[i] >> 11, 5), g = channel((in[i] >> 5) & 63, 6), b = channel(in[i] & 31, 5);
        const uint32_t rgb = format == SDL_PIXELFORMAT_ARGB8888 ? (r << 16 | g << 8 | b) : (b << 16 | g << 8 | r);
        wrong += out[i] != (0xFF000000u | rgb);
      }
      EXPECT_EQ(wrong, 0u) << SDL_GetPixelFormatName(format) << " in runs of " << run;
    }
  }
}

// Scaled by whole numbers: each pixel a block, rows `pitch` apart, the bytes past a row untouched.
TEST(PixelWidening, ScaledIntoRowsWithPadding) {
  const std::vector<uint16_t> in = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};  // 3 x 2
  for (int scale : {1, 2, 3}) {
    const int width = 3 * scale, pitch = (width + 2) * 4;
    std::vector<uint32_t> out(size_t(pitch / 4) * 2 * scale, 0x12345678);
    widenRgb565Scaled(in.data(), 3, 2, scale, SDL_PIXELFORMAT_RGB888, reinterpret_cast<uint8_t*>(out.data()), pitch);
    std::vector<uint32_t> single(in.size());
    widenRgb565(in.data(), single.data(), int(in.size()), SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < 2 * scale; ++y)
      for (int x = 0; x < pitch / 4; ++x) {
        const uint32_t expected = x < width ? single[size_t(y / scale) * 3 + x / scale] : 0x12345678u;
        EXPECT_EQ(out[size_t(y) * (pitch / 4) + x], expected) << "scale " << scale << " at " << x << "," << y;
      }
  }
}

// Against bilinear filtering worked out in floating point: centres onto centres, the edges
// repeating the outermost pixels; within 2 of 255 per channel (weights in 256ths, twice), at the
// page's own size exactly the page, and never past the rows' width. Widths of every remainder
// take the vector code and the plain loop alike.
TEST(SmoothScaling, MatchesBilinearFiltering) {
  constexpr int PageW = 9, PageH = 6;
  std::vector<uint16_t> page(PageW * PageH);
  std::mt19937 random(5);
  for (uint16_t& p : page) p = uint16_t(random());
  std::vector<uint32_t> wide(page.size());
  widenRgb565(page.data(), wide.data(), int(page.size()), SDL_PIXELFORMAT_RGB888);
  auto channel = [&](int x, int y, int shift) { return double((wide[size_t(y) * PageW + x] >> shift) & 0xFF); };
  auto axis = [](int i, int inputs, int outputs, int& low, double& weight) {
    const double at = std::clamp((i + 0.5) * inputs / outputs - 0.5, 0.0, double(inputs - 1));
    low = std::min(int(at), inputs - 2);
    weight = at - low;
  };
  SmoothScaler scaler;
  for (auto [width, height] : {std::pair{9, 6}, {20, 13}, {21, 14}, {22, 15}, {23, 16}, {5, 4}, {40, 3}}) {
    const int pitch = (width + 3) * 4;
    std::vector<uint32_t> out(size_t(pitch / 4) * height, 0x12345678);
    smoothScaleRgb565(scaler, page.data(), PageW, PageH, SDL_PIXELFORMAT_RGB888, reinterpret_cast<uint8_t*>(out.data()),
                      pitch, width, height);
    int worst = 0, untouchedWrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < pitch / 4; ++x) {
        const uint32_t got = out[size_t(y) * (pitch / 4) + x];
        if (x >= width) {
          untouchedWrong += got != 0x12345678u;
          continue;
        }
        int x0 = 0, y0 = 0;
        double fx = 0, fy = 0;
        axis(x, PageW, width, x0, fx);
        axis(y, PageH, height, y0, fy);
        for (int shift : {0, 8, 16, 24}) {
          const double top = channel(x0, y0, shift) * (1 - fx) + channel(x0 + 1, y0, shift) * fx;
          const double bottom = channel(x0, y0 + 1, shift) * (1 - fx) + channel(x0 + 1, y0 + 1, shift) * fx;
          const double expected = top * (1 - fy) + bottom * fy;
          worst = std::max(worst, int(std::lround(std::abs(double((got >> shift) & 0xFF) - expected))));
        }
        if (width == PageW && height == PageH) { EXPECT_EQ(got, wide[size_t(y) * PageW + x]) << x << "," << y; }
      }
    EXPECT_LE(worst, 2) << width << "x" << height;
    EXPECT_EQ(untouchedWrong, 0) << width << "x" << height;
  }
}

TEST(Screenshot, NextFreeNumberAndClearFailure) {
  EXPECT_EQ(screenshotName(7), "tarnwick-0007.png");
  TestFolder scratch;  // its own folder, so that parallel runs of the suite never meet
  const std::filesystem::path folder = scratch.path;
  std::ofstream(folder / "tarnwick-0001.png") << "taken";  // an earlier run's
  const std::vector<uint16_t> page(PageWidth * PageHeight, 0x07E0);
  EXPECT_EQ(saveScreenshot(folder.string(), page.data(), 1), 2);
  EXPECT_EQ(saveScreenshot(folder.string(), page.data(), 3), 3);
  std::ifstream png(folder / "tarnwick-0002.png", std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_EQ(saveScreenshot((folder / "missing" / "deeper").string(), page.data(), 1), 0);
}

}  // namespace
