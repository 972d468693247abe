// The article's text: the colour table, the reader background with its frame strips, and the
// drawing of the visible lines with their colour markup.
#include <algorithm>
#include <cstring>

#include "archive/content.h"
#include "reader/colour_markup.h"
#include "reader/reader.h"

namespace tarnwick {

namespace {

constexpr int VisibleColumns = 80;
constexpr int LineHeight = 16;
constexpr int HeaderStripRows = 80;
constexpr int FooterStripRows = 20;

// A frame strip goes into the 640-pixel-wide background only when its rows are whole screen rows;
// a strip that is missing from the issue or has another width is left out.
void drawStrip(const Picture& strip, int stripRows, int firstLine) {
  if (strip.pixels == nullptr || strip.width != PageWidth) return;
  int rows = std::min<int>(strip.height, stripRows);
  blitKeyedIntoBuffer(strip.pixels, PageWidth, rows, firstLine, ReaderBandState.ReaderBackground, ColourKey);
}

// One stored line at screen row y, its columns drawn as one run.
void drawLine(const uint8_t* line, int y, int page) {
  LaidOutLine laidOut;
  layOutTextLine(line, ReaderState.CurrentColour, laidOut);
  Rgb565 colours[VisibleColumns];
  for (int column = 0; column < laidOut.columns; ++column)
    colours[column] = ReaderState.ColourTable[laidOut.colours[column]];
  drawBandGlyphRun(8, y, laidOut.characters, colours, laidOut.columns, page);
}

}  // namespace

void initColourTable() {
  struct Entry {
    char letter;
    uint8_t red, green, blue;
  };
  static constexpr Entry entries[] = {
      {'B', 0, 0, 255},     {'C', 0, 255, 255}, {'D', 192, 192, 192}, {'G', 0, 255, 0},    {'R', 255, 0, 0},
      {'W', 255, 255, 255}, {'Y', 255, 255, 0}, {'b', 0, 0, 128},     {'c', 64, 128, 128}, {'d', 128, 128, 128},
      {'g', 0, 128, 0},     {'r', 128, 0, 0},   {'w', 255, 255, 255}, {'y', 128, 128, 0},
  };
  for (const Entry& e : entries) ReaderState.ColourTable[uint8_t(e.letter)] = rgb565(e.red, e.green, e.blue);
  ReaderState.ColourTable[uint8_t('N')] = 36577;  // stored as it is, not packed from a triple
}

void composeReaderBackground() {
  std::memcpy(ReaderBandState.ReaderBackground, ReaderBandState.CleanReaderBackground, ScreenBytes);
  drawReaderStrips();
}

void drawReaderStrips() {
  drawStrip(GraphicsState.PictureTable[HeaderStripPicture], HeaderStripRows,
            ReaderBandState.TextBand.top - HeaderStripRows);
  drawStrip(GraphicsState.PictureTable[FooterStripPicture], FooterStripRows, ReaderBandState.TextBand.bottom);
}

// A markup 8, 2, c sets the colour and takes the next byte in the same step, so a markup straight
// after another is laid out as characters. Between markups the bytes go over as whole runs.
void layOutTextLine(const uint8_t* line, uint8_t& colour, LaidOutLine& laidOut) {
  int columns = 0;
  for (int i = 0; i < TextLineBytes;) {
    int end = i + 1;  // the byte at i and the run after it up to the next markup start
    if (isColourMarkup(line, size_t(i), TextLineBytes)) {
      colour = line[i + 2];
      i += MarkupBytes;
      end = i + 1;
    } else {
      const void* next = std::memchr(line + end, MarkupStart, size_t(TextLineBytes - end));
      end = next ? int(static_cast<const uint8_t*>(next) - line) : TextLineBytes;
    }
    if (i >= TextLineBytes || columns == VisibleColumns) break;
    const int count = std::min(end - i, VisibleColumns - columns);
    std::memcpy(laidOut.characters + columns, line + i, size_t(count));
    std::memset(laidOut.colours + columns, colour, size_t(count));
    columns += count;
    i += count;
  }
  laidOut.columns = columns;
}

void drawArticleText(int page) {
  const uint16_t step = ReaderBandState.ScrollSettings.step;
  if (ReaderState.FineCounter > step) ReaderState.FineCounter = 1;  // also a count taken below 0, which wrapped
  if (ReaderState.FineCounter == 0) ReaderState.FineCounter = step;
  if (ReaderState.CurrentArticle >= ArticleCapacity) return;

  const Article& article = ContentState.Articles[ReaderState.CurrentArticle];
  const int32_t topLine = ReaderState.ScrollPosition / step;
  const int raised = ReaderBandState.ScrollSettings.factor * ReaderState.FineCounter;
  for (int row = 0; row < ReaderBandState.TextBand.lines; ++row) {
    int32_t line = topLine + row;
    if (line < 0 || line >= article.lineCount) continue;
    drawLine(article.lines + size_t(line) * TextLineBytes, ReaderBandState.TextBand.top + LineHeight * row - raised,
             page);
  }
}

}  // namespace tarnwick
