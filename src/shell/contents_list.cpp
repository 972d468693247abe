// The contents list: a window over the background that opens from its middle, and the section's
// titles sliding through a fixed highlight band when the selection moves.
#include <cstring>

#include "archive/content.h"
#include "display/display.h"
#include "reader/reader.h"
#include "shell/screens.h"

namespace tarnwick {

constexpr int SlideLength = 16;
constexpr int TitleRows = 11;     // rows E = 0..10; row 5 holds the cursor's title
constexpr int TitleColumns = 78;  // title bytes 0..77
constexpr int CursorRow = 5;

static const Section& selectedSection() { return MenuState.SectionTable[MenuState.SelectedSection]; }

void moveListUp() {
  --ListState.ListCursor;
  ListState.ListScroll = SlideLength;
  ListState.ListScrollUp = 1;
  if (ListState.ListCursor < 0) {  // already at the top: no slide
    ListState.ListCursor = 0;
    ListState.ListScroll = 0;
  }
}

void moveListDown() {
  ListState.ListScroll = 0;
  ListState.ListScrollUp = 0;
  ++ListState.ListCursor;
  int last = selectedSection().count - 1;
  if (ListState.ListCursor > last) {  // already at the bottom: no slide
    ListState.ListCursor = int16_t(last);
    ListState.ListScroll = SlideLength;
  }
}

// The window shows the darkened reader background nine lines higher than the picture around it:
// whole lines, which lie one after the other in both images, so one block copy.
static void drawWindow(int inset, uint8_t* page) {
  const uint8_t* background = reinterpret_cast<const uint8_t*>(ReaderBandState.ReaderBackground);
  int first = 172 + inset, lines = 199 - 2 * inset;
  std::memcpy(page + size_t(first) * BytesPerLine, background + size_t(first + 9) * BytesPerLine,
              size_t(lines) * BytesPerLine);
}

static void putPixel(uint8_t* page, int x, int y, Rgb565 colour) {
  std::memcpy(page + size_t(y) * BytesPerLine + size_t(x) * 2, &colour, sizeof colour);
}

// Until the window is open far enough the top line lies below the bottom one and no side is drawn.
static void drawFrame(int inset, uint8_t* page) {
  int top = 176 + inset, bottom = 366 - inset;
  for (int x = 4; x <= 635; ++x) {
    putPixel(page, x, top, ListFrameColour);
    putPixel(page, x, bottom, ListFrameColour);
  }
  for (int y = top; y <= bottom - 1; ++y) {
    putPixel(page, 4, y, ListFrameColour);
    putPixel(page, 636, y, ListFrameColour);
  }
}

// At rest the cursor's title starts on line 264, so its glyph rows 1..15 fill the band 265..279.
static void drawTitles(int inset, int scroll, int page) {
  const Section& section = selectedSection();
  int firstLine = (ListState.ListScrollUp == 1 ? 184 : 200) - scroll;
  for (int row = 0; row < TitleRows; ++row) {
    int k = ListState.ListCursor + row - CursorRow;
    if (k < 0 || k >= section.count) continue;
    const uint8_t* title = ContentState.Articles[section.first + k].title;
    drawListGlyphRun(8, firstLine + 16 * row, title, TitleColumns, ListHighlightColour, ListNormalColour, page,
                     198 + inset, 346 - inset);
  }
}

void drawListWindow(int inset, int page) {
  drawWindow(inset, pageAddress(page));
  drawFrame(inset, pageAddress(page));
}

void drawContentsList(int page) {
  ListState.ListWindowInset = int16_t(ListState.ListWindowInset - 2 < 1 ? 1 : ListState.ListWindowInset - 2);
  if (ListState.ListScrollUp == 0)
    ListState.ListScroll = int16_t(ListState.ListScroll + 1 > SlideLength ? SlideLength : ListState.ListScroll + 1);
  else
    ListState.ListScroll = int16_t(ListState.ListScroll - 1 < 0 ? 0 : ListState.ListScroll - 1);

  drawListWindow(ListState.ListWindowInset, page);
  drawTitles(ListState.ListWindowInset, ListState.ListScroll, page);
  ReaderState.CurrentArticle = uint16_t(selectedSection().first + ListState.ListCursor);
}

}  // namespace tarnwick
