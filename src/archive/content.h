#pragma once
// The issue in memory: every article and picture, loaded once at start-up.
#include <cstddef>
#include <cstdint>

#include "archive/archive.h"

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
extern Article Articles[ArticleCapacity];

// Reads every text and picture through the working files, with the progress lines on page 0.
void loadContent();
// Gives back what loadContent reserved (every text's lines, every picture's pixels), for a
// process that loads more than one issue.
void releaseContent();
// Cuts `length` bytes of text into 130-byte lines in `lineArea` (LineAreaBytes); returns their
// number. A text that needs more than LineAreaLines lines fills the area and returns TextTooLong.
uint16_t reflowText(const uint8_t* bytes, size_t length, uint8_t* lineArea);
