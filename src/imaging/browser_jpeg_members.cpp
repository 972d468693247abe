// The browser build's JPEG conversion. It has no JPEG library: the archive it reads was made for it
// by tkmtool html, which decoded every JPEG ahead with the viewer's own conversion, so a "JPEG"
// member already holds the BMP file the conversion would write, and passes through as it is.
#include <cstdio>
#include <vector>

#include "imaging/imaging.h"
#include "process/fatal_exit.h"
#include "process/working_files.h"

namespace {
constexpr const char* ConversionProgramName = "tarnwick";

[[noreturn]] void exitConversion(const char* what, const char* path) {
  std::fprintf(stderr, "%s: %s %s\n", ConversionProgramName, what, path);
  fatalExit(255);
}

bool isBmpFile(const std::vector<char>& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }
}  // namespace

std::string convertJpegToBmp(const char* jpegPath, const char* bmpPath) {
  std::FILE* input = std::fopen(jpegPath, "rb");
  if (!input) exitConversion("can't open", jpegPath);
  std::vector<char> bytes;
  char block[1 << 16];
  for (size_t got; (got = std::fread(block, 1, sizeof block, input)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(input);
  if (!isBmpFile(bytes)) exitConversion("cannot decode JPEG here (tkmtool html decodes them ahead):", jpegPath);
  std::FILE* output = createWorkingFile(bmpPath);
  if (!output) exitConversion("can't open", bmpPath);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), output) == bytes.size();
  if (!closeWorkingFile(output) || !written) exitConversion("can't write", bmpPath);
  return {};
}
