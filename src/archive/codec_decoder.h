#pragma once
#include "archive/codec.h"
#include "archive/codec_bits.h"

namespace tarnwick {

// Decodes one stream from `reader` into `sink`: Done at the end symbol; Truncated (with what was
// decoded put) when the bits run out before it; TooLong when the sink's room would be passed.
[[nodiscard]] CodecResult decodeStream(BitReader& reader, ByteSink& sink);

}  // namespace tarnwick
