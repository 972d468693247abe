// Arbitrary bytes as a member stream: the decoder must stop cleanly wherever the bits run out,
// and the encoder must give back exactly what it was given.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/codec.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> decoded;
  (void)expandBytes({data, size}, decoded);  // any answer will do; a crash or a wild access will not

  std::vector<uint8_t> stream, back;
  if (compressBytes({data, size}, stream) != CodecResult::Done || expandBytes(stream, back) != CodecResult::Done ||
      back != std::vector<uint8_t>(data, data + size))
    std::abort();
  return 0;
}
