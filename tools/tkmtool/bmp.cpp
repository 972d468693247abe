// tkmtool bmp IN.jpg OUT.bmp: the viewer's own JPEG conversion, so that an issue's author sees the
// file the viewer will read. A failure ends with the conversion's own message and status 255.
#include <cstdio>
#include <cstring>

#include "imaging/imaging.h"
#include "subcommands.h"

namespace {

void printBmpUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: tkmtool bmp IN.jpg OUT.bmp\n"
               "Converts a JPEG file to an uncompressed BMP file exactly as the viewer does:\n"
               "24-bit for colour, 8-bit with a grey colour map for grayscale. On failure it\n"
               "prints the library's message and ends with status 255.\n");
}

}  // namespace

int runBmp(int argc, char** argv) {
  if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
    printBmpUsage(stdout);
    return 0;
  }
  if (argc != 2) {
    printBmpUsage(stderr);
    return 2;
  }
  ConversionProgramName = "tkmtool";
  convertJpegToBmp(argv[0], argv[1]);
  return 0;
}
