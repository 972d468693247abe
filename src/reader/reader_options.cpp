// The reader's options: two modal dialogs, scroll speed and text band size, each confirmed with
// Enter, then the reader restarts at the article's top with the new band framed.
#include "display/effects.h"
#include "display/video_mode.h"
#include "input/input.h"
#include "platform/machine.h"
#include "reader/reader.h"

namespace tarnwick {

namespace {

constexpr int DialogColumn = 16;
constexpr int HeadingRow = 100;
constexpr int FirstItemRow = 120;
constexpr int ItemSpacing = 16;

struct SpeedChoice {
  const char* text;
  ScrollSettingsRecord settings;
};
// The fifth speed moves a whole line per unit: with step 1 the counter is always 1.
constexpr SpeedChoice SpeedChoices[] = {
    {"1 BEST BUT SLOW ", {16, 1}}, {"2 FASTER A LITTLE ", {8, 2}}, {"3 MEDIUM ", {4, 4}}, {"4 NORMAL ", {2, 8}},
    {"5 FAST ", {1, 1}},
};

struct BandChoice {
  const char* text;
  TextBandRecord band;
};
constexpr BandChoice BandChoices[] = {
    {" FULL TEXT SCREEN ", {80, 462, 25}},
    {" SHRINKED TEXT SCREEN ", {140, 396, 17}},
};

// Down adds one, Up takes one (both when both are held); leaving the list either way returns to
// the first item.
int moveSelection(int selection, int count) {
  if (KeyState.down) ++selection;
  if (KeyState.up) --selection;
  return selection < 0 || selection >= count ? 0 : selection;
}

// The items, the selected one last and highlighted, each trembling on its own.
template <typename Choice, int Count>
void drawItems(const Choice (&choices)[Count], int selection, int page) {
  for (int i = 0; i < Count; ++i) {
    if (i == selection) continue;
    drawHeading(DialogColumn, FirstItemRow + ItemSpacing * i, choices[i].text, MenuTextColour, page,
                nextHeadingJitter());
  }
  drawHeading(DialogColumn, FirstItemRow + ItemSpacing * selection, choices[selection].text, MenuHighlightColour, page,
              nextHeadingJitter());
}

void presentDialogFrame() {
  presentBackPage();
  waitForRetrace();  // also when the main loop runs unpaced: the selection moves once a frame
}

// A dialog ends with Enter at the end of one of its frames, or when the window is closed, so
// that closing never waits on a dialog.
bool dialogDone() { return KeyState.enter || machineCloseRequested(); }

// One dialog until Enter: the heading over its choices, the selected one highlighted; the
// selection it ends on.
template <typename Choice, int Count>
int runDialog(const char* heading, const Choice (&choices)[Count]) {
  int selection = 0;
  do {
    int page = DisplayState.backPage;
    copyPicture(ReaderBandState.ReaderBackground, page);
    selection = moveSelection(selection, Count);
    ReaderDialogState = {heading, choices[selection].text};
    drawHeading(DialogColumn, HeadingRow, heading, MenuTextColour, page, nextHeadingJitter());
    drawItems(choices, selection, page);
    presentDialogFrame();
  } while (!dialogDone());
  return selection;
}

int scrollSpeedDialog() {
  if (KeyState.enter) return 0;  // a held Enter takes the first speed unseen
  return runDialog(" SCROLL SPEED ", SpeedChoices);
}

int screenSizeDialog() { return runDialog(" TEXT SCREEN SIZE ", BandChoices); }

}  // namespace

void runReaderOptions() {
  ReaderBandState.ScrollSettings = SpeedChoices[scrollSpeedDialog()].settings;
  KeyState.enter = 0;  // the second dialog waits for a new Enter (or the key's own repeat)
  ReaderBandState.TextBand = BandChoices[screenSizeDialog()].band;
  ReaderDialogState = {};

  // Page 0 is shown with the old frame while the background is framed for the new band.
  copyPicture(ReaderBandState.ReaderBackground, 0);
  setDisplayStart(0, 0);
  composeReaderBackground();
  ReaderState.ScrollPosition = 1;
  ReaderState.FineCounter = 2;
}

}  // namespace tarnwick
