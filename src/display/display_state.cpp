/*
 * Defines the display state that the drawing code shares.
 */
#include "display/display.h"

namespace tarnwick {

// drawBase must be set before anything is drawn.
DisplayStateRecord DisplayState{nullptr, nullptr, BytesPerLine, 0};
GraphicsStateRecord GraphicsState;

}  // namespace tarnwick
