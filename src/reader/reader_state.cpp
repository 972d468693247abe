// The reader's process-wide state.
#include "reader/reader.h"

uint16_t FineCounter = 0;

Rgb565 ColourTable[256];
uint8_t CurrentColour = 0;

uint8_t* ExportBuffer = nullptr;

uint16_t CurrentArticle = 0;
