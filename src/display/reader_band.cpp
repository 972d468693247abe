// The reader's band, scroll position and backgrounds.
#include "display/reader_band.h"

namespace tarnwick {

TextBandRecord TextBand = {80, 462, 25};
ScrollSettingsRecord ScrollSettings = {8, 2};
ReaderPositionRecord ReaderPosition;

Rgb565* ReaderBackground = nullptr;
Rgb565* CleanReaderBackground = nullptr;

}  // namespace tarnwick
