#pragma once
// The issue in memory: every article and picture, loaded once at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archive/archive.h"
#include "display/display.h"
#include "imaging/imaging.h"

namespace tarnwick {

constexpr int TextLineBytes = 130;
constexpr size_t LineAreaBytes = 500000;  // room for 3846 lines
constexpr uint16_t LineAreaLines = LineAreaBytes / TextLineBytes;
constexpr uint16_t TextTooLong = LineAreaLines + 1;  // reflowText's answer for a text that does not fit

struct Article {
  uint8_t title[80];
  uint8_t saveName[20];
  uint16_t placementCount;
  Placement placements[PlacementCapacity];
  uint8_t* lines;  // lineCount TextLines of 130 bytes
  uint16_t lineCount;
};
constexpr int ArticleCapacity = 100;
// The viewer's articles, adopted from the loaded issue.
struct ContentStateRecord {
  Article Articles[ArticleCapacity]{};
};
extern ContentStateRecord ContentState;

// One issue as start-up loads it: the header, the font, the intro, every text and every picture,
// each member through the working files ("temp", "temp2", "intro.bmp") as the viewer takes it.
// The blocks are the caller's (the viewer's start-up blocks); the lines and pixels are the issue's
// until adoptIssue hands them to the viewer's tables.
struct LoadedIssue {
  uint8_t* font = nullptr;                  // FontBytes
  Rgb565* readerBackground = nullptr;       // the intro, then picture 9 at a quarter of its brightness
  Rgb565* cleanReaderBackground = nullptr;  // picture 9's copy (ScreenBufferBytes each)
  ArchiveHeaderRecord header{};
  uint16_t textCount = 0, pictureCount = 0;
  Article articles[ArticleCapacity]{};
  Picture pictures[PictureCapacity]{};
};

// What the caller does between the steps (any may be null): start-up shows the intro and the
// progress lines and stops on a termination signal; the tools do nothing.
struct LoadSteps {
  void (*introRead)() = nullptr;           // the intro is in readerBackground
  void (*textLoaded)(int text) = nullptr;  // after each text
  void (*picturesStart)() = nullptr;       // after the last text, before the first picture
  void (*pictureLoaded)(int picture) = nullptr;
  LoadFailure (*interrupted)() = nullptr;          // asked before each item; a failure stops the load
  JpegWarning libraryWarnings = printJpegWarning;  // the JPEG library's warnings (none when null)
};

// Loads the issue from `source` into `issue`: the first item that can't be loaded stops the load,
// with the line and status start-up ends on. What was loaded before stays in `issue`.
[[nodiscard]] LoadFailure loadIssue(const ArchiveSource& source, LoadedIssue& issue, const LoadSteps& steps);
// The part after the intro: the article table, the indexes, every text and every picture. Needs
// the header in `issue`.
[[nodiscard]] LoadFailure loadContent(const ArchiveSource& source, LoadedIssue& issue, const LoadSteps& steps);
// Gives back the issue's lines and pixels.
void releaseIssue(LoadedIssue& issue);
// Hands the issue's articles and pictures to the viewer's tables (Articles, PictureTable), which
// must be empty; the issue keeps none of them.
void adoptIssue(LoadedIssue& issue);
// Gives back what the viewer's tables hold (every text's lines, every picture's pixels), for a
// process that loads more than one issue.
void releaseContent();
// Cuts `length` bytes of text into 130-byte lines in `lineArea` (LineAreaBytes); returns their
// number. A text that needs more than LineAreaLines lines fills the area and returns TextTooLong.
uint16_t reflowText(const uint8_t* bytes, size_t length, uint8_t* lineArea);

}  // namespace tarnwick
