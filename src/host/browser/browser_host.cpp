// The browser host: the program on the page's one thread, on the virtual clock. With a script
// (the page's #script=) it is the headless host itself, run as fast as it goes, showing the page
// and letting the page take its turn every few milliseconds. Without one it is held to real time:
// each time the clock would move on, the program waits, its stack put aside (Asyncify), until the
// page's animation frames have let that much time pass. A hidden page gets no animation frames,
// so the program rests; on its return the clock goes on from there, with nothing to catch up.
// While the program starts (the clock stands still), it shows the intro at each retrace's worth of
// real time between the items it loads, as the desktop window does.
//
// The page's side (src/host/browser/viewer_*.js) draws, turns keys, the pointer and touch into
// the program's input, plays the music and hands out the files; it reaches the program through
// the exported functions below, and learns what the screen shows from browser_screen_text.cpp.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "host/browser/browser_host.h"
#include "host/browser/browser_screen_text.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"

namespace tarnwick {

namespace {

// The page's share of the thread while a script runs as fast as it can.
constexpr double ScriptSliceMilliseconds = 30;
constexpr double RefreshMilliseconds = 1000.0 / 60;

std::vector<uint16_t> Page(PageWidth* PageHeight);
std::vector<uint16_t> ShownPage(PageWidth* PageHeight, 1);
std::vector<uint32_t> Rgba(PageWidth* PageHeight);
bool ShownAnything = false;
bool Started = false;  // the program has started: the intro is over
uint64_t Allowed = 0;  // machine time (ns) the page's animation frames have let pass
double NextYield = 0;

EM_JS(void, pageShow, (const uint32_t* rgba), { Module.tarnwickPage.show(rgba); });
EM_JS(void, pageModuleState, (int playing), { Module.tarnwickPage.moduleState(playing); });
// Resolves at the next animation frame with the real time since the one before, in ms (a long gap,
// a hidden page, counts as one refresh).
EM_ASYNC_JS(double, pageNextFrame, (), { return await Module.tarnwickPage.nextFrame(); });

// Every Rgb565 value as the canvas's bytes R, G, B, A: one look-up a pixel.
const std::vector<uint32_t>& canvasColours() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> colours(0x10000);
    for (uint32_t p = 0; p < colours.size(); ++p) {
      const WidenedRgb c = widenRgb565Pixel(Rgb565(p));
      colours[p] = 0xFF000000u | uint32_t(c.blue) << 16 | uint32_t(c.green) << 8 | c.red;
    }
    return colours;
  }();
  return table;
}

// The visible page into the canvas, when it changed (black in text mode), and what it shows into
// the page's text.
void showVisiblePage() {
  if (!cardVisiblePage(Page.data())) std::fill(Page.begin(), Page.end(), 0);
  tellScreenText(!Started);
  if (ShownAnything && std::memcmp(Page.data(), ShownPage.data(), Page.size() * sizeof Page[0]) == 0) return;
  Page.swap(ShownPage);
  ShownAnything = true;
  const std::vector<uint32_t>& colours = canvasColours();
  for (size_t i = 0; i < ShownPage.size(); ++i) Rgba[i] = colours[ShownPage[i]];
  pageShow(Rgba.data());
}

// The script's run: the headless host, letting the page draw and take its turn every few ms.
void scriptWait(uint64_t) {
  if (emscripten_get_now() < NextYield) return;
  showVisiblePage();
  emscripten_sleep(0);
  NextYield = emscripten_get_now() + ScriptSliceMilliseconds;
}

// Start-up: the intro shown and the page's turn once a retrace's worth of real time has passed.
void startupStep() {
  if (emscripten_get_now() < NextYield) return;
  showVisiblePage();
  pageNextFrame();
  NextYield = emscripten_get_now() + RefreshMilliseconds;
}

// Real time: the clock moves on only as far as the page's animation frames have let time pass.
void realTimeStarted() {
  Started = true;
  Allowed = machineNanoseconds();
}

void scriptStarted() {
  Started = true;
  HeadlessHost.programStarted();
}

void realTimeWait(uint64_t time) {
  while (time > Allowed) {
    showVisiblePage();
    Allowed += uint64_t(pageNextFrame() * 1e6);
  }
}

bool openOutput(int) { return true; }
int nothingQueued() { return 0; }
void closeOutput() {}
void moduleState(bool playing) { pageModuleState(playing); }
const HostAudio PageAudio{openOutput, nullptr, nothingQueued, closeOutput, "Browser audio", moduleState};
const HostAudio* pageAudio() { return &PageAudio; }

constexpr uint8_t GreyPrefix = 0xE0, BreakBit = 0x80;

}  // namespace

// The program's input from the page, all of it through these two: a key by its set-1 make code
// (the grey keys with their E0h prefix), and the pointer where the visitor points, in page pixels,
// with its buttons (bit 0 left, bit 1 right).
extern "C" {
EMSCRIPTEN_KEEPALIVE void tarnwickKey(int makeCode, int grey, int released) {
  if (grey) machineKeyboardByte(GreyPrefix);
  machineKeyboardByte(uint8_t(released ? makeCode | BreakBit : makeCode));
}
EMSCRIPTEN_KEEPALIVE void tarnwickPointer(int x, int y, int buttons) {
  mouseDriverSetPosition(x, y);
  mouseDriverButtons(uint16_t(buttons));
}
EMSCRIPTEN_KEEPALIVE void tarnwickClose() { machineRequestClose(); }
}

const Host& browserHost() {
  static Host host = [] {
    if (const char* script = std::getenv("TARNWICK_SCRIPT"); script && *script) {
      Host scripted = HeadlessHost;
      scripted.programStarted = scriptStarted;
      scripted.waitUntil = scriptWait;
      return scripted;
    }
    // The end is the page's onExit.
    return Host{.clock = MachineClock::Virtual,
                .audioOutput = pageAudio,
                .programStarted = realTimeStarted,
                .waitUntil = realTimeWait,
                .startupStep = startupStep};
  }();
  return host;
}

}  // namespace tarnwick
