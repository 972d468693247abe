/*
 * Holds the display globals the drawing code shares, null at start.
 */
#include "display/display.h"

namespace tarnwick {

DisplayStateRecord DisplayState{nullptr, nullptr, BytesPerLine, 0};
Picture PictureTable[PictureCapacity]{};
// Must point at 16-byte glyphs before text is drawn.
uint8_t* Font = nullptr;

}  // namespace tarnwick
