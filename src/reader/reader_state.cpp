// The reader's process-wide state.
#include "reader/reader.h"

namespace tarnwick {

Rgb565 ColourTable[256];

uint8_t* ExportBuffer = nullptr;

ReaderStateRecord ReaderState;
ReaderDialogRecord ReaderDialog;

}  // namespace tarnwick
