#pragma once
// JPEG members become BMP working files; BMP working files become pictures and screen buffers.
#include <cstdint>
#include <cstdio>
#include <string>

#include "display/display.h"
#include "process/load_failure.h"

namespace tarnwick {

// The largest picture a member may hold: 4096 pixels each way, far more than the 640x480 screen
// and small enough that a hostile header cannot make the viewer or the tools reserve gigabytes.
// The largest BMP file such a picture gives still has a size its 32-bit header field can state.
constexpr uint32_t MaxPictureSide = 4096;
constexpr uint64_t MaxBmpFileBytes = 54 + uint64_t(3) * MaxPictureSide * MaxPictureSide;
static_assert(MaxBmpFileBytes <= UINT32_MAX);
// Empty for a picture within the limit, else for example "65500x65500 pixels, above the limit of
// 4096x4096".
std::string checkPictureSize(uint64_t width, uint64_t height);
// All pictures together hold at most as many pixels as 500 full-screen pictures: enough for any
// issue of screen-sized pictures, and it keeps a few hundred tiny members that each claim the
// size limit from making the viewer reserve gigabytes.
constexpr uint64_t PicturePixelBudget = uint64_t(PictureCapacity) * PageWidth * PageHeight;
// Notes that picture `picture` holds `pixels` pixels, in place of what it held before; false, and
// nothing noted, when all pictures together would then pass the budget.
bool notePicturePixels(int picture, uint64_t pixels);

// The exit status of a failed JPEG conversion.
constexpr int JpegFailureStatus = 255;

struct JpegReport;
// What becomes of a warning of the library on a picture it still decodes: `words` are the
// library's ("Corrupt JPEG data: bad Huffman code"). The library warns once a picture.
using JpegWarning = void (*)(const JpegReport& report, const char* words);
// The viewer's way: one line on standard error after the viewer's name and the refusal prefix,
// "tarnwick: tkm02.dat: picture 19: Corrupt JPEG data: bad Huffman code".
void printJpegWarning(const JpegReport& report, const char* words);

// How a conversion of `item` reports: a refusal's line starts with `refusalPrefix`; the library's
// warnings go to `warned` (none when null).
struct JpegReport {
  std::string item;
  std::string refusalPrefix;
  JpegWarning warned = printJpegWarning;
};
inline void printJpegWarning(const JpegReport& report, const char* words) {
  std::fprintf(stderr, "tarnwick: %s%s\n", report.refusalPrefix.c_str(), words);
}
// Decompresses `jpegPath` with libjpeg into the BMP file `bmpPath` (working files or any files).
// A picture above the limit is refused from its header, before anything is reserved for it: the
// failure's line is then the prefix and checkPictureSize's text (status 1), and the BMP file stays
// empty. A fatal library error fails with the library's message for standard error and status
// 255; so does a file that can't be opened, with "tarnwick: can't open PATH".
[[nodiscard]] LoadFailure convertJpegToBmp(const char* jpegPath, const char* bmpPath, const JpegReport& report);
// The same conversion between files the caller has opened (and closes), for the tools. With a
// `source`, the library's warnings on standard error and the failure's line start with it and
// ": "; without one, its warnings are not printed. A fatal library error fails with status 255, a
// picture above the limit with status 1.
[[nodiscard]] LoadFailure convertJpegStream(std::FILE* input, std::FILE* output, const char* source);

enum class Brightness { Full, Quarter };

// Packs `count` blue, green, red triples (a 24-bit BMP file's pixel bytes) into Rgb565 pixels.
void packBmpPixels(const uint8_t* triples, size_t count, Rgb565* pixels, Brightness brightness);
// Reads the BMP file into `target`, picture `picture` of the table. Failures name the file.
[[nodiscard]] LoadFailure readBmpPicture(const char* path, int picture, Picture& target);
// Reads the BMP file's pixels into a 640x480 screen buffer of 350,000 pixels, from its start.
[[nodiscard]] LoadFailure readBmpScreenBuffer(const char* path, Rgb565* buffer, Brightness brightness);

}  // namespace tarnwick
