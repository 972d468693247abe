// Moving through the article: the mouse at the band's edges, the page keys and the line keys.
// A position counts `step` units per text line; ReaderState.FineCounter follows it as (position mod step) + 1
// and the text drawing brings it back into range when a clamp has left it out of step.
#include "archive/content.h"
#include "input/input.h"
#include "reader/reader.h"

namespace tarnwick {

namespace {

constexpr int16_t PacedTicks = 3;

// Where a key scroll leaves the pointer: inside the band in both sizes, away from both edges.
void parkPointer() { setMousePosition(0, 270); }

// The position at which the article's last line stands on row lines - 2 of the band; negative
// for an article shorter than the band.
int32_t bottomLimit() {
  uint16_t lineCount =
      ReaderState.CurrentArticle < ArticleCapacity ? ContentState.Articles[ReaderState.CurrentArticle].lineCount : 0;
  return int32_t(ReaderBandState.ScrollSettings.step) * (int32_t(lineCount) - ReaderBandState.TextBand.lines + 1);
}

int32_t pageSize() { return int32_t(ReaderBandState.ScrollSettings.step) * (ReaderBandState.TextBand.lines - 2); }

// One unit up; false when that took the position below 1, where each caller has its own stop.
bool unitUp() {
  if (--ReaderState.ScrollPosition < 1) return false;
  --ReaderState.FineCounter;
  return true;
}

void unitDown() {
  int32_t limit = bottomLimit();
  if (++ReaderState.ScrollPosition <= limit)
    ++ReaderState.FineCounter;
  else
    ReaderState.ScrollPosition = limit;
}

}  // namespace

void scrollByMouseEdges() {
  // The mouse stops at 1 and leaves the counter as it is.
  if (int(MouseState.y) < int(ReaderBandState.TextBand.top) - 10 && !unitUp()) ReaderState.ScrollPosition = 1;
  if (MouseState.y > ReaderBandState.TextBand.bottom) unitDown();
}

void scrollByPageKeys() {
  if ((KeyState.left || KeyState.pageUp) && TimerState.TickCounter >= PacedTicks) {
    ReaderState.ScrollPosition -= pageSize();
    TimerState.TickCounter = 0;
    if (ReaderState.ScrollPosition < 1) {
      ReaderState.ScrollPosition = 0;
      ReaderState.FineCounter = 1;
    }
    parkPointer();
  }
  if ((KeyState.right || KeyState.pageDown) && TimerState.TickCounter >= PacedTicks) {
    ReaderState.ScrollPosition += pageSize();
    TimerState.TickCounter = 0;
    int32_t limit = bottomLimit();
    if (ReaderState.ScrollPosition > limit) {
      ReaderState.ScrollPosition = limit;
      ReaderState.FineCounter = 1;
    }
    parkPointer();
  }
}

void scrollLineUp() {
  if (!unitUp()) {
    ReaderState.ScrollPosition = 0;
    ReaderState.FineCounter = 1;
  }
  parkPointer();
}

void scrollLineDown() {
  unitDown();
  parkPointer();
}

}  // namespace tarnwick
