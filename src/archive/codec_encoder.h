#pragma once
#include "archive/codec.h"
#include "archive/codec_bits.h"

namespace tarnwick {

// Encodes all of `input` as one stream into `sink`: Done, or NoMemory without the tables.
[[nodiscard]] CodecResult encodeStream(InputBytes& input, ByteSink& sink);

}  // namespace tarnwick
