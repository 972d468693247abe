#pragma once
// The issue in memory: every article and picture, loaded once at start-up.
#include <cstddef>
#include <cstdint>

#include "archive/archive.h"

constexpr int TextLineBytes = 130;
constexpr size_t LineAreaBytes = 500000;  // room for 3846 lines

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
// Cuts `length` bytes of text into 130-byte lines in `lineArea` (LineAreaBytes); returns their
// number.
uint16_t reflowText(const uint8_t* bytes, size_t length, uint8_t* lineArea);
