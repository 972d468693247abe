// The program from start to end: the start-up steps in their fixed order, the main loop, and the
// shutdown that puts the machine back as DOS expects it. Start-up notes each change it makes to
// the machine, so that the one failure clean-up undoes exactly those and nothing else.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "archive/content.h"
#include "display/display.h"
#include "display/effects.h"
#include "display/video_mode.h"
#include "imaging/imaging.h"
#include "input/input.h"
#include "music/music.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "process/fatal_exit.h"
#include "process/termination.h"
#include "process/working_files.h"
#include "reader/reader.h"
#include "shell/screens.h"

namespace tarnwick {

namespace {

constexpr uint16_t SearchKeyMode = 0x111;  // its geometry is the search key: normally 640x480x16
constexpr uint8_t TextMode = 3;
constexpr size_t SystemFrameBufferBytes = 2000000;
constexpr size_t FireBufferBytes = 700000;
constexpr size_t ExportBufferBytes = 700000;

// What start-up has changed so far, in the order it changes it.
struct StartupStateRecord {
  bool music, timer, graphicsMode, keyboard;
};
StartupStateRecord StartupState{};

void putBackKeyboard() {
  if (!StartupState.keyboard) return;
  restoreKeyboard();
  StartupState.keyboard = false;
}

// The timer goes before the music: its handler drives the audio kit on every tick.
void putBackTimer() {
  if (!StartupState.timer) return;
  restoreTimer();
  StartupState.timer = false;
}

void endMusic() {
  if (!StartupState.music) return;
  stopMusic();
  StartupState.music = false;
}

void leaveGraphicsMode() {
  if (!StartupState.graphicsMode) return;
  setBiosMode(TextMode);
  StartupState.graphicsMode = false;
}

// The failure clean-up: whatever start-up has changed, undone in the shutdown's order.
void undoStartup() {
  putBackKeyboard();
  putBackTimer();
  endMusic();
  leaveGraphicsMode();
}

// A failure of the display's with a line of its own, printed without the program's prefix.
LoadFailure displayLine(const char* message, int status) {
  return loadFailure("display", message, status, false, false);
}

// A block that lives until the process ends. Zero-filled, so that a short intro or background
// file leaves black rather than whatever the memory held.
void* obtainBlock(size_t bytes, const char* what) {
  void* block = std::calloc(1, bytes);
  if (!block) {
    char message[120];
    std::snprintf(message, sizeof message, "Not enough memory for the %s (%zu bytes)", what, bytes);
    fatalExit(loadFailure(what, message));
  }
  return block;
}

void openWorkingDirectory() {
  if (!makeWorkingDirectory()) fatalExit(loadFailure("working files", "cannot make a directory for the working files"));
}

void startMusicIfWanted() {
  if (!TimerState.SoundEnabled) return;
  startMusic();
  StartupState.music = true;
}

void startTimer() {
  installTimer();
  StartupState.timer = true;
}

void findController() {
  if (queryController() != ReplyOk) fatalExit(displayLine("Could not find VBE 2.0. Driver not loaded?", 1));
  std::printf("OK\n");
}

// Without the key mode's information there is no geometry to look for: that counts as a mode
// the card does not support.
uint8_t* setDisplayMode() {
  if (queryModeInfo(SearchKeyMode) != ReplyOk) fatalExit(displayLine("Mode not supported", 0));
  ScreenRecord screen{};
  const int reply = setModeByGeometry(VideoModeState.ModeInfo.xResolution, VideoModeState.ModeInfo.yResolution,
                                      VideoModeState.ModeInfo.bitsPerPixel, screen);
  if (reply == ReplyNoMode) fatalExit(displayLine("Mode not supported", 0));
  StartupState.graphicsMode = true;  // a mapping failure comes after the mode is set
  if (reply != ReplyOk) fatalExit(loadFailure("display", "Cannot map the video memory"));
  return screen.frameBuffer;
}

void chooseDrawTarget(uint8_t* frameBuffer) {
  DisplayState.frameBuffer = frameBuffer;
  DisplayState.drawBase = VideoModeState.OneMegabyteMode
                              ? static_cast<uint8_t*>(obtainBlock(SystemFrameBufferBytes, "frame pages"))
                              : frameBuffer;
  DisplayState.bytesPerLine = BytesPerLine;
  DisplayState.backPage = 0;
}

void obtainReaderBackgrounds() {
  ReaderBandState.ReaderBackground = static_cast<Rgb565*>(obtainBlock(ScreenBufferBytes, "reader background"));
  ReaderBandState.CleanReaderBackground = static_cast<Rgb565*>(obtainBlock(ScreenBufferBytes, "reader background"));
}

// Start-up's part between the steps of the load: the intro and the progress lines on page 0.
constexpr int ProgressRow = 408;
constexpr int LabelX = 10;
constexpr int BracketX = 360;
constexpr int FirstMarkX = 100;
constexpr int GlyphWidth = 8;
constexpr char TextsLabel[] = "TEXTS    [";
constexpr char PicturesLabel[] = "PICTURES [";
constexpr char ProgressMark[] = {char(254), 0};

// The intro stays on page 0 while the content loads; the progress lines are drawn over it.
void showIntro() {
  copyPicture(ReaderBandState.ReaderBackground, 0);
  copyPageZeroToVideoMemory();
  setSectionTable();
}

// The label, the bracket and the mark of item `item` over the intro on page 0. A glyph drawn at x
// covers columns x + 1 to x + 8 and drawText does not clip, so a mark that would leave the 640
// columns (item 67 on) is not drawn.
void drawProgress(const char* label, int item) {
  drawText(LabelX, ProgressRow, label, MenuTextColour, 0);
  drawText(BracketX, ProgressRow, "]", MenuTextColour, 0);
  int markX = FirstMarkX + GlyphWidth * item;
  if (markX + GlyphWidth < PageWidth) drawText(markX, ProgressRow, ProgressMark, MenuTextColour, 0);
  if (VideoModeState.OneMegabyteMode) copyPageZeroToVideoMemory();
}

void showTextLoaded(int text) { drawProgress(TextsLabel, text); }
void showPictureLoaded(int picture) { drawProgress(PicturesLabel, picture); }

// The intro again, without the texts line; the screen shows it with the first pictures mark.
void clearTextsLine() { copyPicture(ReaderBandState.ReaderBackground, 0); }

// Between items a host sharing the program's thread shows the intro, and a termination signal ends
// start-up: a large issue takes a while.
LoadFailure betweenItems() {
  machineStartupStep();
  endStartupIfTerminated();
  return {};
}

const LoadSteps StartupSteps = {showIntro,         showTextLoaded, clearTextsLine,
                                showPictureLoaded, betweenItems,   printJpegWarning};

// The issue, from tkm02.dat in the current directory, into the viewer's tables; a failure ends
// start-up with its line and status.
void loadIssueFromArchive() {
  static LoadedIssue issue;
  GraphicsState.Font = static_cast<uint8_t*>(obtainBlock(FontBlockBytes, "font"));
  obtainReaderBackgrounds();
  issue.font = GraphicsState.Font;
  issue.readerBackground = ReaderBandState.ReaderBackground;
  issue.cleanReaderBackground = ReaderBandState.CleanReaderBackground;
  if (LoadFailure failure = loadIssue(ArchiveSource{}, issue, StartupSteps); failure.failed) fatalExit(failure);
  adoptIssue(issue);
}

// The fire buffers come zero-filled, which clears the first 64,000 bytes the fire starts from.
void prepareScreens() {
  initColourTable();
  FireState.FireHeat = static_cast<uint16_t*>(obtainBlock(FireBufferBytes, "fire"));
  FireState.FireImage = static_cast<Rgb565*>(obtainBlock(FireBufferBytes, "fire"));
  drawReaderStrips();
}

void resetScreenState() {
  ScreenState = Screen::MenuScreen;
  MenuState.SelectedSection = 0;
  ListState.ListCursor = 0;
  ReaderState.ScrollPosition = 0;
}

void startKeyboard() {
  installKeyboard();
  StartupState.keyboard = true;
}

// Keys typed during the run were passed on to the BIOS too; they must not reach the command line.
void drainConsoleInput() {
  while (dosInputStatus()) dosReadNoEcho();
}

[[noreturn]] void shutdown() {
  putBackKeyboard();
  putBackTimer();
  endMusic();
  drainConsoleInput();
  leaveGraphicsMode();
  setFatalCleanup(nullptr);
  removeWorkingDirectory();
  dosExit(shutdownStatus());
}

}  // namespace

void viewerMain(int argc, char** argv) {
  readCommandLine(argc, argv);
  endStartupIfTerminated();  // a signal while the host opened: nothing is started
  openWorkingDirectory();
  setFatalCleanup(undoStartup);
  startMusicIfWanted();
  startTimer();
  findController();
  uint8_t* frameBuffer = setDisplayMode();
  chooseDrawTarget(frameBuffer);
  loadIssueFromArchive();
  prepareScreens();
  setMouseRange();
  resetScreenState();
  initParticles();
  buildFirePalette();
  startKeyboard();
  ReaderState.ExportBuffer = static_cast<uint8_t*>(obtainBlock(ExportBufferBytes, "export buffer"));
  runMainLoop();
  shutdown();
}

}  // namespace tarnwick
