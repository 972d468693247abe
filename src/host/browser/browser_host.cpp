// The browser host: the program on the page's one thread, on the virtual clock. With a script
// (the page's #script=) it is the headless host itself, run as fast as it goes, showing the page
// and letting the page take its turn every few milliseconds. Without one it is held to real time:
// each time the clock would move on, the program waits, its stack put aside (Asyncify), until the
// page's animation frames have let that much time pass. A hidden page gets no animation frames,
// so the program rests; on its return the clock goes on from there, with nothing to catch up.
//
// The page's side (src/host/browser/viewer_page.js) draws, takes the keys, the pointer and
// touch, plays the music and hands out the files; it reaches the program through the exported
// functions below.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "host/browser/browser_host.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"

namespace tarnwick {

namespace {

// The page's share of the thread while a script runs as fast as it can.
constexpr double ScriptSliceMilliseconds = 30;

struct BrowserHostStateRecord {
  std::vector<uint16_t> page = std::vector<uint16_t>(PageWidth * PageHeight);
  std::vector<uint16_t> shownPage = std::vector<uint16_t>(PageWidth * PageHeight, 1);
  std::vector<uint32_t> rgba = std::vector<uint32_t>(PageWidth * PageHeight);
  bool shownAnything = false;
  uint64_t allowed = 0;  // machine time (ns) the page's animation frames have let pass
  double nextYield = 0;
};
BrowserHostStateRecord BrowserHostState;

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

// The visible page into the canvas, when it changed (black in text mode).
void showVisiblePage() {
  if (!cardVisiblePage(BrowserHostState.page.data()))
    std::fill(BrowserHostState.page.begin(), BrowserHostState.page.end(), 0);
  if (BrowserHostState.shownAnything &&
      std::memcmp(BrowserHostState.page.data(), BrowserHostState.shownPage.data(),
                  BrowserHostState.page.size() * sizeof BrowserHostState.page[0]) == 0)
    return;
  BrowserHostState.page.swap(BrowserHostState.shownPage);
  BrowserHostState.shownAnything = true;
  const std::vector<uint32_t>& colours = canvasColours();
  for (size_t i = 0; i < BrowserHostState.shownPage.size(); ++i)
    BrowserHostState.rgba[i] = colours[BrowserHostState.shownPage[i]];
  pageShow(BrowserHostState.rgba.data());
}

// The script's run: the headless host, letting the page draw and take its turn every few ms.
void scriptWait(uint64_t) {
  if (emscripten_get_now() < BrowserHostState.nextYield) return;
  showVisiblePage();
  emscripten_sleep(0);
  BrowserHostState.nextYield = emscripten_get_now() + ScriptSliceMilliseconds;
}

// Real time: the clock moves on only as far as the page's animation frames have let time pass.
void realTimeStarted() { BrowserHostState.allowed = machineNanoseconds(); }

void realTimeWait(uint64_t time) {
  while (time > BrowserHostState.allowed) {
    showVisiblePage();
    BrowserHostState.allowed += uint64_t(pageNextFrame() * 1e6);
  }
}

bool openOutput(int) { return true; }
int nothingQueued() { return 0; }
void closeOutput() {}
void moduleState(bool playing) { pageModuleState(playing); }
const HostAudio PageAudio{openOutput, nullptr, nothingQueued, closeOutput, "Browser audio", moduleState};
const HostAudio* pageAudio() { return &PageAudio; }

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void tarnwickKeyboardByte(int byte) { machineKeyboardByte(uint8_t(byte)); }
EMSCRIPTEN_KEEPALIVE void tarnwickMouseMove(int dx, int dy) { mouseDriverMove(dx, dy); }
EMSCRIPTEN_KEEPALIVE void tarnwickMouseButtons(int buttons) { mouseDriverButtons(uint16_t(buttons)); }
EMSCRIPTEN_KEEPALIVE void tarnwickClose() { machineRequestClose(); }
}

const Host& browserHost() {
  static Host host = [] {
    if (const char* script = std::getenv("TARNWICK_SCRIPT"); script && *script) {
      Host scripted = HeadlessHost;
      scripted.waitUntil = scriptWait;
      return scripted;
    }
    // The end is the page's onExit.
    return Host{.clock = MachineClock::Virtual,
                .audioOutput = pageAudio,
                .programStarted = realTimeStarted,
                .waitUntil = realTimeWait};
  }();
  return host;
}

}  // namespace tarnwick
