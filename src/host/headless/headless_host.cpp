// The headless host: no window and no sound card, the virtual clock, an input script by frame
// number and PNG captures of the visible page.
//
// Frame numbering: frame N is the card's N-th vertical retrace since the graphics mode was set.
// Start-up takes no virtual time, so the program starts its main loop (it installs its keyboard
// handler) at frame 0; the commands "at 0" run then, before the first frame is drawn. The virtual
// clock then moves only while the program waits for a retrace (or, unpaced, by one refresh
// period per copied page); as it reaches retrace N the commands "at N" run, in file order, before
// that retrace is shown, so "capture" writes what the display shows at retrace N. Held keys
// repeat on the virtual clock as a keyboard's typematic does. 600 frames after the last command
// (or after frame 0 without a script) the host asks the program to close, as a window close does.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/png_file.h"
#include "platform/machine.h"

namespace tarnwick {

namespace {
constexpr uint64_t RunOnFrames = 600;
// A program that has not ended this long after the close request never will.
constexpr uint64_t CloseGraceFrames = 6000;

// The keyboard's typematic: the held key repeats its make code after 500 ms, then 10.9 times a
// second.
constexpr uint64_t TypematicDelay = 500'000'000;
constexpr uint64_t TypematicInterval = 10'000'000'000ull / 109;


struct Repeat {
  bool active;
  ScriptKey key;
  uint64_t dueAt;
};
// The script and what it has done so far.
struct HeadlessStateRecord {
  std::vector<ScriptCommand> commands;
  size_t nextCommand = 0;
  uint64_t closeFrame = RunOnFrames;
  bool closeAfterCommands = true;  // a host that hands commands over as it goes ends the run itself
  uint16_t buttons = 0;
  Repeat typematic{};
};
HeadlessStateRecord HeadlessState;

void sendMake(ScriptKey key) {
  if (key.extended) machineKeyboardByte(0xE0);
  machineKeyboardByte(key.make);
}

void sendBreak(ScriptKey key) {
  if (key.extended) machineKeyboardByte(0xE0);
  machineKeyboardByte(uint8_t(key.make | 0x80));
}

bool sameKey(ScriptKey a, ScriptKey b) { return a.make == b.make && a.extended == b.extended; }

void capture(const std::string& file) {
  static std::vector<uint16_t> page(PageWidth * PageHeight);
  std::string error;
  if (const char* problem = captureNameProblem(file))
    std::fprintf(stderr, "tarnwick: capture %s: %s\n", file.c_str(), problem);
  else if (!cardVisiblePage(page.data()))
    std::fprintf(stderr, "tarnwick: capture %s: the display is in text mode\n", file.c_str());
  else if (!writePngRgb565(file.c_str(), page.data(), PageWidth, PageHeight, error))
    std::fprintf(stderr, "tarnwick: capture %s: %s\n", file.c_str(), error.c_str());
}

void run(const ScriptCommand& command) {
  switch (command.action) {
    case ScriptAction::KeyDown:
      sendMake(command.key);
      HeadlessState.typematic = {true, command.key, machineNanoseconds() + TypematicDelay};
      break;
    case ScriptAction::KeyUp:
      sendBreak(command.key);
      if (sameKey(HeadlessState.typematic.key, command.key)) HeadlessState.typematic.active = false;
      break;
    case ScriptAction::Mouse:
      mouseDriverSetPosition(command.x, command.y);
      break;
    case ScriptAction::ButtonDown:
      mouseDriverButtons(HeadlessState.buttons |= command.button);
      break;
    case ScriptAction::ButtonUp:
      mouseDriverButtons(HeadlessState.buttons &= uint16_t(~command.button));
      break;
    case ScriptAction::Capture:
      capture(command.file);
      break;
    case ScriptAction::Quit:
      machineRequestClose();
      break;
  }
}

void repeatHeldKey() {
  while (HeadlessState.typematic.active && HeadlessState.typematic.dueAt <= machineNanoseconds()) {
    sendMake(HeadlessState.typematic.key);
    HeadlessState.typematic.dueAt += TypematicInterval;
  }
}

void runFrame(uint64_t frame) {
  repeatHeldKey();
  while (HeadlessState.nextCommand < HeadlessState.commands.size() &&
         HeadlessState.commands[HeadlessState.nextCommand].frame <= frame)
    run(HeadlessState.commands[HeadlessState.nextCommand++]);
  if (!HeadlessState.closeAfterCommands) return;
  if (frame >= HeadlessState.closeFrame) machineRequestClose();
  if (frame >= HeadlessState.closeFrame + CloseGraceFrames) {
    std::fprintf(stderr, "tarnwick: the program did not end %llu frames after it was asked to close\n",
                 (unsigned long long)CloseGraceFrames);
    std::fflush(stdout);
    std::_Exit(3);
  }
}

void programStarted() { runFrame(0); }

int readCommands() {
  if (const char* path = std::getenv("TARNWICK_SCRIPT"); path && *path) {
    std::string error;
    if (!readScript(path, HeadlessState.commands, error)) {
      std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
      return 2;
    }
  }
  if (!HeadlessState.commands.empty()) HeadlessState.closeFrame = HeadlessState.commands.back().frame + RunOnFrames;
  return 0;
}
}  // namespace

void headlessHostTakeCommands(std::vector<ScriptCommand> commands) {
  HeadlessState.commands = std::move(commands);
  HeadlessState.nextCommand = 0;
  HeadlessState.closeAfterCommands = false;
}

void headlessHostAddCommand(const ScriptCommand& command) { HeadlessState.commands.push_back(command); }

const Host HeadlessHost = {
    .clock = MachineClock::Virtual,
    .open = readCommands,
    .programStarted = programStarted,
    .retrace = runFrame,
};

}  // namespace tarnwick
