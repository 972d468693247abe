// The browser host: the program on the page's one thread, on the virtual clock, as the headless host
// runs it. With a script (the page's #script=) the headless host's script is the input, run as fast
// as it goes, showing the page and letting the page take its turn every few milliseconds. Without
// one the input is the page's: what the page sends waits for the next retrace and is given to the
// program there, as a script's command at that frame would be, and every piece of it is kept, by
// frame, in the moment's record (input/moment_record.h). A moment the page opens with is replayed
// first, as fast as it goes with nothing shown but its progress; then the run is held to real time:
// each time the clock would move on, the program waits, its stack put aside (Asyncify), until the
// page's animation frames have let that much time pass. A hidden page gets no animation frames, so
// the program rests; on its return the clock goes on from there, with nothing to catch up. While the
// program starts (the clock stands still), it shows the intro at each retrace's worth of real time
// between the items it loads, as the desktop window does.
//
// The keyboard is the headless host's: a press and a release from the page, the typematic repeats
// made on the virtual clock (the page's own repeats are dropped), so that the record replays exactly,
// natively too. A grey key other than the cursor and page keys reaches the program without its E0h
// prefix, which changes no flag.
//
// The page's side (src/host/browser/viewer_*.js, moment.js) draws, turns keys, the pointer and touch
// into the program's input, plays the music, hands out the files and keeps the address; it reaches
// the program through the exported functions below, and learns what the screen shows from
// browser_screen_text.cpp.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/reader_band.h"
#include "host/browser/browser_host.h"
#include "host/browser/browser_screen_text.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "input/moment_record.h"
#include "platform/machine.h"
#include "reader/reader.h"
#include "shell/screens.h"

namespace tarnwick {

namespace {

// The page's share of the thread while a script runs as fast as it can (it shows its pages), and
// while a moment is replayed (only its progress is shown: a longer slice, less time lost to yielding).
constexpr double ScriptSliceMilliseconds = 30;
constexpr double ReplaySliceMilliseconds = 100;
constexpr double RefreshMilliseconds = 1000.0 / 60;

// Script: the headless host's script. Replay: a moment's input, up to its frame. Live: the page's.
enum class Run { Script, Replay, Live };

struct Place {
  bool pending = false;  // a position the program has not been given yet
  int x = 0, y = 0;
};

struct BrowserHostStateRecord {
  std::vector<uint16_t> page = std::vector<uint16_t>(PageWidth * PageHeight);
  std::vector<uint16_t> shownPage = std::vector<uint16_t>(PageWidth * PageHeight);
  std::vector<uint32_t> rgba = std::vector<uint32_t>(PageWidth * PageHeight);
  bool shownAnything = false;  // the first page is shown whatever it holds
  bool started = false;        // the program has started: the intro is over
  uint64_t allowed = 0;        // machine time (ns) the page's animation frames have let pass
  double nextYield = 0;
  Run mode = Run::Live;
  Moment record;           // the input given so far (a replayed moment's included), by frame
  uint64_t lastFrame = 0;  // the last retrace the program was given its input for
  std::vector<uint8_t> momentBytes;
  std::string momentProblem;
  // What the page sent since the last retrace, in its order; the pointer as one position.
  std::vector<MomentEvent> pending;
  std::set<int> held;  // make codes (| 0x100 for grey keys) the page holds down
  uint16_t pageButtons = 0;
  Place place;
};
BrowserHostStateRecord BrowserHostState;

EM_JS(void, pageShow, (const uint32_t* rgba), { Module.tarnwickPage.show(rgba); });
EM_JS(void, pageModuleState, (int playing, double seconds), { Module.tarnwickPage.moduleState(playing, seconds); });
EM_JS(void, pageReplayProgress, (double frame, double last), { Module.tarnwickPage.replayProgress(frame, last); });
EM_JS(void, pageLive, (double seconds), { Module.tarnwickPage.live(seconds); });
// Resolves at the next animation frame with the real time since the one before, in ms (a long gap,
// a hidden page, counts as one refresh).
EM_ASYNC_JS(double, pageNextFrame, (), { return await Module.tarnwickPage.nextFrame(); });

double machineSeconds() { return double(machineNanoseconds()) / 1e9; }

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
  if (!cardVisiblePage(BrowserHostState.page.data()))
    std::fill(BrowserHostState.page.begin(), BrowserHostState.page.end(), 0);
  tellScreenText(!BrowserHostState.started);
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

// As fast as it goes, letting the page take its turn every few ms: a script shows its pages, a
// moment only how far it has come.
void fastWait() {
  if (emscripten_get_now() < BrowserHostState.nextYield) return;
  if (BrowserHostState.mode == Run::Script)
    showVisiblePage();
  else
    pageReplayProgress(double(BrowserHostState.lastFrame), double(BrowserHostState.record.frame));
  emscripten_sleep(0);
  BrowserHostState.nextYield =
      emscripten_get_now() + (BrowserHostState.mode == Run::Script ? ScriptSliceMilliseconds : ReplaySliceMilliseconds);
}

// Start-up: the intro shown and the page's turn once a retrace's worth of real time has passed.
void startupStep() {
  if (emscripten_get_now() < BrowserHostState.nextYield) return;
  showVisiblePage();
  pageNextFrame();
  BrowserHostState.nextYield = emscripten_get_now() + RefreshMilliseconds;
}

// Real time: the clock moves on only as far as the page's animation frames have let time pass.
void realTimeWait(uint64_t time) {
  while (time > BrowserHostState.allowed) {
    showVisiblePage();
    BrowserHostState.allowed += uint64_t(pageNextFrame() * 1e6);
  }
}

void waitUntil(uint64_t time) {
  if (BrowserHostState.mode == Run::Live)
    realTimeWait(time);
  else
    fastWait();
}

// --- the input, from the page's events to the program's retraces ---

// The event as the headless host's script command at its frame (an event's fields of the other
// kinds are 0).
ScriptCommand commandOf(const MomentEvent& e) {
  static constexpr ScriptAction Actions[] = {ScriptAction::KeyDown, ScriptAction::KeyUp, ScriptAction::Mouse,
                                             ScriptAction::ButtonDown, ScriptAction::ButtonUp};  // by MomentInput
  return {.frame = e.frame,
          .action = Actions[size_t(e.input)],
          .key = {e.make, e.extended},
          .x = e.x,
          .y = e.y,
          .button = e.button,
          .file = {}};
}

// The page's event, given to the program at its retrace and kept in the record.
void give(const MomentEvent& e) {
  BrowserHostState.record.events.push_back(e);
  headlessHostAddCommand(commandOf(e));
}

void pageKey(int make, bool grey, bool released) {
  if (make <= 0 || make >= 0x80) return;  // no key of the set-1 table
  // A grey key that a script cannot name goes without its prefix.
  grey = grey && scriptKeyName({uint8_t(make), true});
  const int key = make | (grey ? 0x100 : 0);
  if (!released && !BrowserHostState.held.insert(key).second) return;  // the page's repeat: the typematic makes its own
  if (released) BrowserHostState.held.erase(key);
  MomentEvent e{};
  e.input = released ? MomentInput::KeyUp : MomentInput::KeyDown;
  e.make = uint8_t(make);
  e.extended = grey;
  BrowserHostState.pending.push_back(e);
}

void pageButtons(uint16_t buttons) {
  buttons &= 3;
  for (uint16_t bit : {uint16_t(1), uint16_t(2)}) {
    if ((buttons & bit) == (BrowserHostState.pageButtons & bit)) continue;
    MomentEvent e{};
    e.input = buttons & bit ? MomentInput::ButtonDown : MomentInput::ButtonUp;
    e.button = bit;
    BrowserHostState.pending.push_back(e);
  }
  BrowserHostState.pageButtons = buttons;
}

// The pointer where the visitor last pointed, once a frame, kept when it moves the driver's.
void takePointer(uint64_t frame) {
  if (!BrowserHostState.place.pending) return;
  BrowserHostState.place.pending = false;
  int oldX, oldY, x, y;
  mouseDriverPosition(oldX, oldY);
  mouseDriverSetPosition(BrowserHostState.place.x, BrowserHostState.place.y);
  mouseDriverPosition(x, y);
  if (x == oldX && y == oldY) return;
  MomentEvent e{};
  e.frame = frame;
  e.input = MomentInput::Pointer;
  e.x = x;
  e.y = y;
  give(e);
}

// What the page sent, given to the program at this retrace and kept in the record.
void takePageInput(uint64_t frame) {
  takePointer(frame);
  for (MomentEvent& e : BrowserHostState.pending) {
    e.frame = frame;
    give(e);
  }
  BrowserHostState.pending.clear();
}

void goLive() {
  BrowserHostState.mode = Run::Live;
  BrowserHostState.allowed = machineNanoseconds();
  pageLive(machineSeconds());
}

void retrace(uint64_t frame) {
  BrowserHostState.lastFrame = frame;
  if (BrowserHostState.mode == Run::Live) takePageInput(frame);
  HeadlessHost.retrace(frame);
  if (BrowserHostState.mode == Run::Replay && frame >= BrowserHostState.record.frame) goLive();
}

void programStarted() {
  BrowserHostState.started = true;
  BrowserHostState.lastFrame = 0;
  std::vector<ScriptCommand> commands;
  for (const MomentEvent& e : BrowserHostState.record.events) commands.push_back(commandOf(e));
  headlessHostTakeCommands(std::move(commands));
  if (BrowserHostState.mode == Run::Live || BrowserHostState.record.frame == 0) {
    goLive();
    takePageInput(0);
  }
  HeadlessHost.programStarted();
}

void scriptStarted() {
  BrowserHostState.started = true;
  HeadlessHost.programStarted();
}

bool openOutput(int) { return true; }
int nothingQueued() { return 0; }
void closeOutput() {}
void moduleState(bool playing) { pageModuleState(playing, machineSeconds()); }
const HostAudio PageAudio{openOutput, nullptr, nothingQueued, closeOutput, "Browser audio", moduleState};
const HostAudio* pageAudio() { return &PageAudio; }

}  // namespace

// The program's input from the page, all of it through these two, taken only while the run is the
// page's: a key by its set-1 make code (grey or not), pressed or released, and the pointer where
// the visitor points, in page pixels, with its buttons (bit 0 left, bit 1 right).
extern "C" {
EMSCRIPTEN_KEEPALIVE void tarnwickKey(int makeCode, int grey, int released) {
  if (BrowserHostState.mode == Run::Live) pageKey(makeCode, grey != 0, released != 0);
}
EMSCRIPTEN_KEEPALIVE void tarnwickPointer(int x, int y, int buttons) {
  if (BrowserHostState.mode != Run::Live) return;
  BrowserHostState.place.pending = true;
  BrowserHostState.place.x = x;
  BrowserHostState.place.y = y;
  pageButtons(uint16_t(buttons));
}
EMSCRIPTEN_KEEPALIVE void tarnwickClose() { machineRequestClose(); }

// Before the program starts: the archive's SHA-256 (hexadecimal) that the record names, and a
// moment to start from, its record's `size` bytes written into tarnwickMomentBuffer. Returns ""
// when the run will replay it, else what is wrong with it (the run then starts afresh).
EMSCRIPTEN_KEEPALIVE void tarnwickArchiveDigest(const char* hex) {
  if (!readMomentDigestHex(hex, BrowserHostState.record.archiveSha256)) BrowserHostState.record.archiveSha256 = {};
}
EMSCRIPTEN_KEEPALIVE uint8_t* tarnwickMomentBuffer(int size) {
  BrowserHostState.momentBytes.assign(size_t(std::max(size, 0)), 0);
  return BrowserHostState.momentBytes.data();
}
EMSCRIPTEN_KEEPALIVE const char* tarnwickMomentOpen() {
  Moment moment;
  std::string error;
  if (!decodeMoment(BrowserHostState.momentBytes, moment, error)) {
    BrowserHostState.momentProblem = "This moment link is damaged (" + error + ")";
  } else if (moment.archiveSha256 != BrowserHostState.record.archiveSha256) {
    BrowserHostState.momentProblem = "This moment was made on another issue (archive SHA-256 " +
                                     momentDigestHex(moment.archiveSha256).substr(0, 16) + "...)";
  } else {
    BrowserHostState.momentProblem.clear();
    BrowserHostState.record = std::move(moment);
    BrowserHostState.mode = Run::Replay;
  }
  return BrowserHostState.momentProblem.c_str();
}
// The arguments a replayed moment was made with.
EMSCRIPTEN_KEEPALIVE const char* tarnwickMomentArguments() { return BrowserHostState.record.arguments.c_str(); }

// The record up to now, its bytes at tarnwickMomentBytes: the moment of the last retrace. 0 when
// it has outgrown what a moment may hold (its frames, its bytes, the arguments it keeps).
EMSCRIPTEN_KEEPALIVE int tarnwickMomentRecord() {
  if (BrowserHostState.mode == Run::Live) BrowserHostState.record.frame = BrowserHostState.lastFrame;
  BrowserHostState.momentBytes.clear();
  if (BrowserHostState.record.frame > MomentMaxFrames || BrowserHostState.record.arguments.size() > MomentMaxArguments)
    return 0;
  BrowserHostState.momentBytes = encodeMoment(BrowserHostState.record);
  if (BrowserHostState.momentBytes.size() > MomentMaxBytes) BrowserHostState.momentBytes.clear();
  return int(BrowserHostState.momentBytes.size());
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tarnwickMomentBytes() { return BrowserHostState.momentBytes.data(); }

// What the program shows, for the page's tests: the screen, the article, the band's first line, and
// the retrace.
EMSCRIPTEN_KEEPALIVE const char* tarnwickViewerState() {
  static std::string state;
  const int step = std::max<int>(ReaderBandState.ScrollSettings.step, 1);
  state = "{\"screen\":" + std::to_string(int(ScreenState)) +
          ",\"article\":" + std::to_string(ReaderState.CurrentArticle) +
          ",\"firstLine\":" + std::to_string(ReaderState.ScrollPosition / step) +
          ",\"frame\":" + std::to_string(BrowserHostState.lastFrame) + "}";
  return state.c_str();
}
}

void browserHostArguments(int argc, char** argv) {
  BrowserHostState.record.arguments.clear();
  for (int i = 1; i < argc; ++i) BrowserHostState.record.arguments += (i > 1 ? " " : "") + std::string(argv[i]);
}

const Host& browserHost() {
  static Host host = [] {
    if (const char* script = std::getenv("TARNWICK_SCRIPT"); script && *script) {
      BrowserHostState.mode = Run::Script;
      Host scripted = HeadlessHost;
      scripted.programStarted = scriptStarted;
      scripted.waitUntil = waitUntil;
      return scripted;
    }
    // The end is the page's onExit.
    return Host{.clock = MachineClock::Virtual,
                .audioOutput = pageAudio,
                .programStarted = programStarted,
                .retrace = retrace,
                .waitUntil = waitUntil,
                .startupStep = startupStep};
  }();
  return host;
}

}  // namespace tarnwick
