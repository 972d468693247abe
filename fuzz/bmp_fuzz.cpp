// Arbitrary bytes as a BMP working file: read as a picture, drawn, and read as a screen buffer.
// The drawing reads width x height pixels, so a picture whose header promises more than the file
// holds shows up here as a read past its array.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/imaging.h"

namespace {

constexpr size_t HeaderBytes = 54;
std::string WorkingFile;
std::vector<Rgb565> ScreenBuffer(ScreenBufferBytes / sizeof(Rgb565));
std::vector<uint8_t> Surface(SurfaceBytes);

void removeWorkingFile() { std::remove(WorkingFile.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/bmp-fuzz-XXXXXX";
  const int file = mkstemp(name);
  if (file < 0) std::abort();
  close(file);
  WorkingFile = name;
  std::atexit(removeWorkingFile);
  DisplayState.drawBase = Surface.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A file shorter than its header ends start-up with a message: a refusal, not a finding.
  if (size < HeaderBytes) return 0;
  std::FILE* file = std::fopen(WorkingFile.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  readBmpPicture(WorkingFile.c_str(), 0);
  Picture& picture = PictureTable[0];
  blitKeyed(picture, 0, 0, 0);
  delete[] picture.pixels;
  picture = {};

  readBmpScreenBuffer(WorkingFile.c_str(), ScreenBuffer.data(), Brightness::Quarter);
  return 0;
}
