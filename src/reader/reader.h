#pragma once
// The article reader: text with colour markup, scrolling, the options dialogs, embedded pictures
// and export.
#include <cstdint>
#include <string_view>

#include "display/display.h"
#include "display/reader_band.h"

namespace tarnwick {

// What the reader shows: the article (set by the contents list), the colour its text is in, and
// where it stands in it.
struct ReaderStateRecord {
  uint16_t CurrentArticle = 0;
  uint8_t CurrentColour = 0;
  // Scroll units from the article's top. Wider than the 16 bits a position needs for most
  // articles, so that the bottom limit of a long article read at the slowest speed (up to
  // 16 x 3846 units) never wraps.
  int32_t ScrollPosition = 0;
  uint16_t FineCounter = 0;  // the frames left before the next scroll step
  Rgb565 ColourTable[256]{};
  uint8_t* ExportBuffer = nullptr;  // a 700,000-byte block for the export records
};
extern ReaderStateRecord ReaderState;

// The options dialog on the screen, for a host that tells what is shown: its heading and the
// selected item's text (both null while no dialog is open).
struct ReaderDialogStateRecord {
  const char* heading = nullptr;
  const char* selected = nullptr;
};
extern ReaderDialogStateRecord ReaderDialogState;

// The text's scroll in pixels, which the embedded pictures and the fire follow: a line of `step`
// units moves them 16 pixels.
int textScrollOffset();

void initColourTable();
void composeReaderBackground();  // the clean background, then the strips at the current band
// The strips alone, as start-up draws them: an issue without picture 9 keeps the intro behind them.
void drawReaderStrips();
void drawArticleText(int page);
// One stored line as the reader lays it out: at most 80 columns, each a character and the colour
// index it is drawn in. `colour` comes in as the colour carried into the line and leaves as the
// one the line hands on.
struct LaidOutLine {
  uint8_t characters[80];
  uint8_t colours[80];
  int columns;
};
void layOutTextLine(const uint8_t* line, uint8_t& colour, LaidOutLine& laidOut);
void drawEmbeddedPictures(int page);
void exportArticle();
struct Article;
// The file name the article's export writes (the save name up to its NUL; empty without one).
std::string_view exportName(const Article& article);
// What the export writes for `article`: a 130-byte record (its 128 bytes NUL-padded, then CR LF)
// for each of its lineCount lines, into `records`.
void writeExportRecords(const Article& article, uint8_t* records);
void endExportPress();  // F2 is up: the next export is a new press, reported again

// The reader's scrolling, in the order the main loop runs its steps within a frame:
void scrollByMouseEdges();  // pointer above or below the band: one unit per frame
void scrollByPageKeys();    // left / Page Up, right / Page Down; paced on TickCounter
void scrollLineUp();        // one unit up; called in every frame while Up is active
void scrollLineDown();      // one unit down; called in every frame while Down is active
void runReaderOptions();    // the two modal dialogs, then the new band and background

}  // namespace tarnwick
