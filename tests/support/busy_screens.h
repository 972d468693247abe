#pragma once
// The busiest screens the viewer draws, set up on a surface of the caller's: shared by the frame
// benchmarks and by the tests that pin every pixel of those frames.
//
//   BusyScreens screens;                 // surface, font, backgrounds, pictures
//   screens.prepareReader();             // articles 3 and 13: every row full, 4 pictures
//   drawBusyReaderFrame(0);              // one frame of the reader as the main loop draws it
#include <cstdint>
#include <vector>

#include "display/display.h"

namespace tarnwick {

constexpr int BusyArticle = 3;
constexpr int BusyArticleLines = 60;
constexpr int32_t BusyPosition = 185;  // puts the fire in view: its rows 310 to 408

// Every line full: 79 visible characters with a colour change every 20 columns.
std::vector<uint8_t> busyLines(int count);

struct BusyScreens {
  std::vector<uint8_t> surface = std::vector<uint8_t>(SurfaceBytes);
  std::vector<Rgb565> background = std::vector<Rgb565>(ScreenBufferBytes / 2);
  std::vector<Rgb565> darkBackground = std::vector<Rgb565>(ScreenBufferBytes / 2);
  std::vector<Rgb565> sprite = std::vector<Rgb565>(160 * 40);
  std::vector<Rgb565> pointer = std::vector<Rgb565>(16 * 16, 0xFFFF);
  std::vector<Rgb565> illustration = std::vector<Rgb565>(200 * 120);
  std::vector<uint8_t> font = std::vector<uint8_t>(FontBlockBytes);
  std::vector<uint8_t> lines = busyLines(BusyArticleLines);
  std::vector<uint16_t> heat = std::vector<uint16_t>(ScreenBufferBytes / 2);
  std::vector<Rgb565> fire = std::vector<Rgb565>(ScreenBufferBytes / 2);

  // The drawing surface, the console font, textured pictures and backgrounds, the pointer.
  BusyScreens();
  // Articles 3 and 13 (the fire's) with busyLines and four pictures standing in the full band,
  // two of them reaching past its edges; the colour table, the fire at its start, position 185.
  void prepareReader();
  // The menu background, the highlights, titles for every article, the particles at their start.
  void prepareScreens();
};

// Background, text, pictures, the fire in its article, the pointer: the reader frame of the main loop.
void drawBusyReaderFrame(int page);
// Background, contents list, particles, pointer: the list frame of the main loop.
void drawBusyListFrame(int page);

}  // namespace tarnwick
