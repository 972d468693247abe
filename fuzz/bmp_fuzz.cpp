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

using namespace tarnwick;

namespace {

std::string WorkingFile;
std::vector<Rgb565> ScreenBuffer(ScreenBufferBytes / sizeof(Rgb565));
std::vector<uint8_t> Surface(SurfaceBytes);

void removeFuzzFile() { std::remove(WorkingFile.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/bmp-fuzz-XXXXXX";
  const int file = mkstemp(name);
  if (file < 0) std::abort();
  close(file);
  WorkingFile = name;
  std::atexit(removeFuzzFile);
  DisplayState.drawBase = Surface.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(WorkingFile.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  // A file the reading refuses (shorter than its header, say) is an answer, not a finding.
  Picture& picture = GraphicsState.PictureTable[0];
  if (!readBmpPicture(WorkingFile.c_str(), 0, picture).failed) blitKeyed(picture, 0, 0, 0);
  delete[] picture.pixels;
  picture = {};

  (void)readBmpScreenBuffer(WorkingFile.c_str(), ScreenBuffer.data(), Brightness::Quarter);
  return 0;
}
