// The main loop: one pass per frame, its steps in a fixed order, and the three-screen state
// machine with the mouse zones that stand in for keys.
#include "archive/content.h"
#include "display/display.h"
#include "display/effects.h"
#include "display/video_mode.h"
#include "input/input.h"
#include "platform/machine.h"
#include "reader/reader.h"
#include "shell/screens.h"

namespace tarnwick {

Screen ScreenState = Screen::MenuScreen;
ListStateRecord ListState;

namespace {
struct MainLoopStateRecord {
  uint8_t PendingKey = 0;  // 13, 27, 72 or 80 for one frame, else 0
};
MainLoopStateRecord MainLoopState;
}  // namespace

constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscapeKey = 27;
constexpr uint8_t UpKey = 72;
constexpr uint8_t DownKey = 80;

// Drawing goes into the page DisplayState names at the moment of drawing: the reader's options
// dialogs present pages of their own in the middle of a frame.
static int backPage() { return DisplayState.backPage; }

// A paced action happens only when at least 3 ticks have passed since the last one.
static bool takePacedTurn() {
  if (TimerState.TickCounter < 3) return false;
  TimerState.TickCounter = 0;
  return true;
}

constexpr MenuZone MenuZones[SectionCount] = {
    {100, 139, 211, 414}, {151, 189, 171, 449}, {196, 235, 191, 439}, {245, 284, 216, 411}};

// The pointer alone selects a section; a click inside its rectangle also enters it.
static void applyMenuZones() {
  for (int section = 0; section < SectionCount; ++section) {
    const MenuZone& zone = MenuZones[section];
    if (MouseState.y < zone.top || MouseState.y > zone.bottom || MouseState.x < zone.left || MouseState.x > zone.right)
      continue;
    MenuState.SelectedSection = int16_t(section);
    if (mouseClicked()) MainLoopState.PendingKey = EnterKey;
  }
}

// Above row 260 the list moves up, below row 290 down; a click on the titles' band opens the
// highlighted row wherever the pointer is inside it.
static void applyListZones() {
  if (MouseState.y < 260) MainLoopState.PendingKey = UpKey;
  if (MouseState.y > 290) MainLoopState.PendingKey = DownKey;
  if (mouseClicked() && MouseState.y >= 171 && MouseState.y <= 289) MainLoopState.PendingKey = EnterKey;
}

static void pollMouseZones() {
  readMouse();
  if (ScreenState == Screen::MenuScreen) applyMenuZones();
  if (ScreenState == Screen::ListScreen) applyListZones();
  if (ScreenState == Screen::ReaderScreen) scrollByMouseEdges();
  if (mouseRightClicked()) MainLoopState.PendingKey = EscapeKey;
  readMouseButtons();
}

static void handleEnter() {
  if (!(MainLoopState.PendingKey == EnterKey || KeyState.enter) || !takePacedTurn()) return;
  if (ScreenState == Screen::ListScreen) {
    ScreenState = Screen::ReaderScreen;
    ReaderState.ScrollPosition = 1;
    ReaderState.FineCounter = 2;
  } else if (ScreenState == Screen::MenuScreen) {
    ScreenState = Screen::ListScreen;
    ListState.ListCursor = 0;
    ListState.ListWindowInset = 100;
  }
}

static void handleEscape() {
  if (!(MainLoopState.PendingKey == EscapeKey || KeyState.escape) || !takePacedTurn()) return;
  if (ScreenState == Screen::MenuScreen) {
    ScreenState = Screen::None;
  } else if (ScreenState == Screen::ListScreen) {
    ScreenState = Screen::MenuScreen;
  } else if (ScreenState == Screen::ReaderScreen) {
    ScreenState = Screen::ListScreen;
    ReaderState.ScrollPosition = 1;
  }
}

// Up and Down: on the reader one line in every frame, then paced on the menu and the list. Each
// move parks the pointer where no zone of its screen reacts.
static void handleUp() {
  if (!(MainLoopState.PendingKey == UpKey || KeyState.up)) return;
  if (ScreenState == Screen::ReaderScreen) scrollLineUp();
  if (!takePacedTurn()) return;
  if (ScreenState == Screen::MenuScreen) {
    if (MenuState.SelectedSection > 0) --MenuState.SelectedSection;
    setMousePosition(0, 0);
  } else if (ScreenState == Screen::ListScreen) {
    moveListUp();
    setMousePosition(320, 270);
  }
}

static void handleDown() {
  if (!(MainLoopState.PendingKey == DownKey || KeyState.down)) return;
  if (ScreenState == Screen::ReaderScreen) scrollLineDown();
  if (!takePacedTurn()) return;
  if (ScreenState == Screen::MenuScreen) {
    if (MenuState.SelectedSection < SectionCount - 1) ++MenuState.SelectedSection;
    setMousePosition(0, 0);
  } else if (ScreenState == Screen::ListScreen) {
    moveListDown();
    setMousePosition(320, 270);
  }
}

static void drawReader() {
  if (KeyState.exportKey)
    exportArticle();
  else
    endExportPress();
  drawArticleText(backPage());
  drawEmbeddedPictures(backPage());
  if (ReaderState.CurrentArticle == FireArticle) stepFire(backPage(), textScrollOffset());
}

static void runFrame() {
  copyPicture(ScreenState == Screen::ReaderScreen ? ReaderBandState.ReaderBackground : menuBackground(), backPage());

  pollMouseZones();

  handleEnter();  // before Esc: when both act, the first paced turn is Enter's
  handleEscape();
  if (ScreenState == Screen::ReaderScreen) scrollByPageKeys();
  handleUp();
  handleDown();
  if (ScreenState == Screen::ReaderScreen && KeyState.options) runReaderOptions();

  if (ScreenState == Screen::ListScreen) drawContentsList(backPage());
  if (ScreenState != Screen::ReaderScreen) stepParticles(backPage());
  if (ScreenState == Screen::ReaderScreen) drawReader();
  if (ScreenState == Screen::MenuScreen) drawMenuHighlight(backPage());
  drawMousePointer(backPage());

  presentBackPage();
  if (!VideoModeState.OneMegabyteMode) waitForRetrace();
  MainLoopState.PendingKey = 0;
}

void runMainLoop() {
  while (ScreenState != Screen::None) {
    runFrame();
    // A closed window ends the program as Esc on the menu does, after the frame it came in.
    if (machineCloseRequested()) ScreenState = Screen::None;
  }
}

}  // namespace tarnwick
