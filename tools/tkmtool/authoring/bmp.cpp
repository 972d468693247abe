// tkmtool bmp IN.jpg OUT.bmp: the viewer's own JPEG conversion, so that an issue's author sees the
// file the viewer will read. OUT is replaced only by a whole BMP file (process/output_file.h): a
// failure leaves the old file as it was and no new one.
#include <cstdio>
#include <string>

#include "imaging/imaging.h"
#include "process/output_file.h"
#include "subcommands.h"

namespace tarnwick {

namespace {

const std::string BmpUsage =
    "usage: tkmtool bmp IN.jpg OUT.bmp\n"
    "Converts a JPEG file to an uncompressed BMP file exactly as the viewer does:\n"
    "24-bit for colour, 8-bit with a grey colour map for grayscale. On failure it\n"
    "prints the library's message after the input's name and ends with status 255.\n"
    "A picture larger than"
    " the viewer takes (" +
    std::to_string(MaxPictureSide) + "x" + std::to_string(MaxPictureSide) + " pixels) is refused with status 1.\n";

int cantOpen(const char* path) {
  std::fprintf(stderr, "tkmtool: can't open %s\n", path);
  return 255;
}

}  // namespace

int runBmp(int argc, char** argv) {
  if (int status = checkArguments(argc, argv, 2, BmpUsage); status >= 0) return status;
  std::FILE* input = std::fopen(argv[0], "rb");
  if (!input) return cantOpen(argv[0]);
  OutputFile output;
  std::string error;
  if (!openOutput(argv[1], output, error)) {
    std::fclose(input);
    return cantOpen(argv[1]);
  }
  // A library failure ends with its own status (255) and line, a refused picture with 1.
  const std::string source = std::string("tkmtool bmp: ") + argv[0];
  const LoadFailure failure = convertJpegStream(input, output.file, source.c_str());
  std::fclose(input);
  if (failure.failed) {
    abandonOutput(output);
    std::fprintf(stderr, "%s\n", failure.message.c_str());
    return failure.status;
  }
  if (!commitOutput(output, error)) {
    std::fprintf(stderr, "tkmtool bmp: %s\n", error.c_str());
    return 255;
  }
  return 0;
}

}  // namespace tarnwick
