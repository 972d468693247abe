#pragma once
// Video mode through VBE 2.0 and the presentation of the two frame pages.
#include <cstdint>

#include "platform/video_bios.h"

namespace tarnwick {

// ControllerReply codes.
constexpr int ReplyOk = 0;
constexpr int ReplyNoVbe = 1;
constexpr int ReplyNoMemory = 2;
constexpr int ReplyCallFailed = 3;
constexpr int ReplyNoMode = 4;

struct ScreenRecord {
  uint16_t width, height;
  uint32_t pageSize;
  uint8_t* frameBuffer;  // the mapped linear frame buffer
};

constexpr int ModeAreaBytes = 1026;
struct VideoModeStateRecord {
  VbeInfoBlock VbeInfo{
      {'V', 'B', 'E', '2'}, 0x0200, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}};  // the copy, its pointers aimed at ModeArea
  uint8_t ModeArea[ModeAreaBytes]{};
  ModeInfoBlock ModeInfo{};  // the mode most recently queried
  // On with "/m1": both pages in system memory, the finished page copied into video memory.
  bool OneMegabyteMode = false;
};
extern VideoModeStateRecord VideoModeState;

int queryController();
int queryModeInfo(uint16_t mode);
int setModeByGeometry(uint16_t width, uint16_t height, uint8_t bitsPerPixel, ScreenRecord& screen);
int setLineLength(uint16_t pixels);
int setDisplayStart(uint16_t firstPixel, uint16_t firstLine);
void setBiosMode(uint8_t mode);

void waitForRetrace();
void presentBackPage();
// In OneMegabyteMode, start-up's updates of page 0 are copied into video memory with this.
void copyPageZeroToVideoMemory();

}  // namespace tarnwick
