// The reader's band, its scroll settings and backgrounds.
#include "display/reader_band.h"

namespace tarnwick {

ReaderBandStateRecord ReaderBandState;

}  // namespace tarnwick
