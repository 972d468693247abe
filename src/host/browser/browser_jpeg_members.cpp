// The browser build's JPEG conversion. It has no JPEG library: the archive it reads was made for it
// by tkmtool html, which decoded every JPEG ahead with the viewer's own conversion, so a "JPEG"
// member already holds the BMP file the conversion would write, and passes through as it is.
#include <cstdio>
#include <vector>

#include "imaging/imaging.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {
constexpr const char* ConversionProgramName = "tarnwick";

LoadFailure conversionFailure(const JpegReport& report, const std::string& what, const char* path) {
  return loadFailure(report.item, std::string(ConversionProgramName) + ": " + what + " " + path, JpegFailureStatus,
                     true, false);
}

bool isBmpFile(const std::vector<char>& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }
}  // namespace

LoadFailure convertJpegToBmp(const char* jpegPath, const char* bmpPath, const JpegReport& report) {
  std::FILE* input = openWorkingFile(jpegPath);
  if (!input) return conversionFailure(report, "can't open", jpegPath);
  std::vector<char> bytes;
  char block[1 << 16];
  for (size_t got; (got = std::fread(block, 1, sizeof block, input)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(input);
  if (!isBmpFile(bytes))
    return conversionFailure(report, "cannot decode JPEG here (tkmtool html decodes them ahead):", jpegPath);
  std::FILE* output = createWorkingFile(bmpPath);
  if (!output) return conversionFailure(report, "can't open", bmpPath);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), output) == bytes.size();
  if (!closeWorkingFile(output) || !written) return conversionFailure(report, "can't write", bmpPath);
  return {};
}

}  // namespace tarnwick
