// The reader's process-wide state.
#include "reader/reader.h"

TextBandRecord TextBand = {80, 462, 25};
ScrollSettingsRecord ScrollSettings = {8, 2};

int32_t ScrollPosition = 0;
uint16_t FineCounter = 0;

Rgb565 ColourTable[256];
uint8_t CurrentColour = 0;

Rgb565* ReaderBackground = nullptr;
Rgb565* CleanReaderBackground = nullptr;
uint8_t* ExportBuffer = nullptr;
