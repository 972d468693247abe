// The reader's process-wide state.
#include "reader/reader.h"

namespace tarnwick {

ReaderStateRecord ReaderState;
ReaderDialogStateRecord ReaderDialogState;

int textScrollOffset() { return (16 / ReaderBandState.ScrollSettings.step) * ReaderState.ScrollPosition; }

}  // namespace tarnwick
