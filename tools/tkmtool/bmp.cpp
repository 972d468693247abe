// tkmtool bmp IN.jpg OUT.bmp: the viewer's own JPEG conversion, so that an issue's author sees the
// file the viewer will read. A failure ends with the conversion's own message and status 255.
#include <cstdio>
#include <cstring>

#include "imaging/imaging.h"
#include "subcommands.h"

namespace {

constexpr const char* BmpUsage =
               "usage: tkmtool bmp IN.jpg OUT.bmp\n"
               "Converts a JPEG file to an uncompressed BMP file exactly as the viewer does:\n"
               "24-bit for colour, 8-bit with a grey colour map for grayscale. On failure it\n"
               "prints the library's message and ends with status 255.\n";

}  // namespace

int runBmp(int argc, char** argv) {
  if (int status = checkArguments(argc, argv, 2, BmpUsage); status >= 0) return status;
  ConversionProgramName = "tkmtool";
  convertJpegToBmp(argv[0], argv[1]);
  return 0;
}
