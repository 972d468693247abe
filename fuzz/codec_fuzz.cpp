// Arbitrary bytes as a member stream: the decoder must stop cleanly wherever the bits run out,
// and the encoder must give back exactly what it was given.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/codec.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> decoded;
  expandBytes({data, size}, decoded);

  std::vector<uint8_t> stream = compressBytes({data, size});
  std::vector<uint8_t> back;
  if (!expandBytes(stream, back) || back != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
