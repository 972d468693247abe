// Every pixel of the busiest frames, pinned: each sequence of frames is drawn into both pages
// of the surface and the whole surface (the unseen lines included) is hashed after every frame.
// The hashes were taken from the straightforward drawing code, so any faster drawing must give
// the same image bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/content.h"
#include "display/effects.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "support/busy_screens.h"

using namespace tarnwick;

namespace {

uint64_t fnv1a(const std::vector<uint8_t>& bytes, uint64_t hash) {
  for (uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
  return hash;
}

struct Sequence {
  const char* name;
  std::function<void(BusyScreens&)> prepare;
  std::function<void(int frame, int page)> drawFrame;
  int frames;
  uint64_t expected;
};

void PrintTo(const Sequence& s, std::ostream* out) { *out << s.name; }

class FrameHashes : public testing::TestWithParam<Sequence> {};

TEST_P(FrameHashes, SameImageAsBefore) {
  const Sequence& sequence = GetParam();
  BusyScreens screens;
  sequence.prepare(screens);
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int frame = 0; frame < sequence.frames; ++frame) {
    sequence.drawFrame(frame, frame % 2);
    hash = fnv1a(screens.surface, hash);
  }
  EXPECT_EQ(hash, sequence.expected) << std::hex << "0x" << hash;
}

void reader(BusyScreens& screens) { screens.prepareReader(); }

// Scrolls one unit a frame from `from`, with the fine counter running through its range.
std::function<void(int, int)> scrolling(int32_t from) {
  return [from](int frame, int page) {
    ReaderState.ScrollPosition = from + frame;
    ReaderState.FineCounter = uint16_t(frame % 10);
    drawBusyReaderFrame(page);
  };
}

const Sequence Sequences[] = {
    {"reader_worst_case", reader, [](int, int page) { drawBusyReaderFrame(page); }, 2, 0xc808dada25886af3},
    {"reader_scrolling_through_the_article", reader, scrolling(-40), 40, 0x40b5dae842b0a0ee},
    {"reader_to_the_end_in_the_small_band",
     [](BusyScreens& screens) {
       screens.prepareReader();
       ReaderBandState.TextBand = {140, 396, 17};
     },
     scrolling(8 * 40), 30, 0x92bea0cd1ec59c3a},
    {"reader_with_the_fire",
     [](BusyScreens& screens) {
       screens.prepareReader();
       ReaderState.CurrentArticle = FireArticle;
     },
     [](int, int page) { drawBusyReaderFrame(page); }, 12, 0x79cc8bda0bd8f232},
    {"list_opening_and_sliding",
     [](BusyScreens& screens) {
       screens.prepareScreens();
       MenuState.SelectedSection = 0;
       ListState.ListCursor = 7;
       ListState.ListWindowInset = 100;
       ListState.ListScroll = 0;
       ListState.ListScrollUp = 0;
     },
     [](int frame, int page) {
       if (frame == 56) moveListUp();
       if (frame == 60 || frame == 62) moveListDown();
       drawBusyListFrame(page);
     },
     80, 0xe83dd7797d8724b6},
};

INSTANTIATE_TEST_SUITE_P(Busy, FrameHashes, testing::ValuesIn(Sequences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
