// The reader's process-wide state.
#include "reader/reader.h"

Rgb565 ColourTable[256];

uint8_t* ExportBuffer = nullptr;

ReaderStateRecord ReaderState;
