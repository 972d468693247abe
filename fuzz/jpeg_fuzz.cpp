// Arbitrary bytes as a JPEG working file through the whole conversion. A fatal library error
// jumps back here instead of ending the process, so the run goes on with the next input. No
// memory limit is set for the library: the conversion's own size limit must keep every input,
// whatever its frame header claims, within the fuzzer's memory.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "imaging/jpeg_to_bmp.h"

using namespace tarnwick;

namespace {

// Global, so that the jump back never skips a frame that owns it.
JpegConversion Conversion;
std::jmp_buf Recovery;
std::FILE* Output = nullptr;

[[noreturn]] void jumpBack(j_common_ptr) { std::longjmp(Recovery, 1); }
void stayQuiet(j_common_ptr) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Output = std::fopen("/dev/null", "wb");
  if (!Output) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!input) return 0;
  setUpJpegErrors(Conversion.errors);
  Conversion.errors.error_exit = jumpBack;
  Conversion.errors.output_message = stayQuiet;
  if (setjmp(Recovery) == 0)
    (void)decompressJpegToBmp(Conversion, input, Output);  // a refusal is an answer, not a finding
  else
    jpeg_destroy_decompress(&Conversion.decompressor);
  std::fclose(input);
  return 0;
}
