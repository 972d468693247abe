#include "archive/content.h"

namespace tarnwick {

namespace {
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t Blank = 32;
constexpr size_t LineEndBytes = 2;  // the CR LF passed after every line, whatever the two bytes are
}  // namespace

uint16_t reflowText(const uint8_t* bytes, size_t length, uint8_t* lineArea) {
  size_t position = 0;
  uint16_t lineCount = 0;
  while (position < length) {
    if (lineCount == LineAreaLines) return TextTooLong;
    uint8_t* line = lineArea + size_t(lineCount) * TextLineBytes;
    for (int column = 0; column < TextLineBytes; ++column) {
      // A CR ends the line's text; so does the end of the text when its last line has no CR LF.
      if (position < length && bytes[position] != CarriageReturn)
        line[column] = bytes[position++];
      else
        line[column] = Blank;
    }
    position += LineEndBytes;
    ++lineCount;
  }
  return lineCount;
}

}  // namespace tarnwick
