#pragma once
// The colour markup inside an article's lines: the bytes 8 and 2, then the colour's code. The
// reader lays it out, the export and the editions take it out, the tools write and check it.
#include <cstddef>
#include <cstdint>

namespace tarnwick {

constexpr uint8_t MarkupStart = 8;
constexpr uint8_t MarkupSecond = 2;
constexpr int MarkupBytes = 3;  // the two markup bytes and the colour

// True when a whole markup starts at `at` of a line of `length` bytes.
constexpr bool isColourMarkup(const uint8_t* line, size_t at, size_t length) {
  return line[at] == MarkupStart && at + 2 < length && line[at + 1] == MarkupSecond;
}

}  // namespace tarnwick
