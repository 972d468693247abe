#pragma once
// Small archives for end-to-end tests, built from a plain description.
//
//   TestIssue issue = standardIssue();          // or fill one in by hand
//   issue.articles[3].text = textLines({"Hello", "world"});
//   writeIssue(folder.path, issue);             // folder/tkm02.dat
//
// Images are given as the viewer should show them: row 0 at the top. The writer stores every
// picture upside down as the archive expects (a JPEG with the image's top at its last scan line,
// a kind-1 BMP with the top row first), so a capture shows the image upright.
//
// Widths must be multiples of 4 (the viewer reads BMP rows without padding). JPEG members are
// written at quality 100 without chroma subsampling, so a flat colour survives exactly when its
// channels lie in the middle of an Rgb565 step (standardPictureColour's do).
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace tarnwick {

struct Rgb888 {
  uint8_t r, g, b;
  bool operator==(const Rgb888&) const = default;
};

// The Rgb565 value the viewer makes of a colour (red / 8, green / 4, blue / 8).
uint16_t toRgb565(Rgb888 colour);

struct TestImage {
  int width = 0, height = 0;
  std::vector<Rgb888> pixels;  // width x height, row 0 at the top
};
TestImage flatImage(int width, int height, Rgb888 colour);

struct TestPicture {
  uint32_t kind = CompressedBmpPicture;  // or JpegPicture
  TestImage image;
};

struct TestArticle {
  std::string title;     // padded with blanks to 80 bytes
  std::string saveName;  // at most 19 characters
  std::string text;      // the raw text bytes (CR LF line ends, colour markup as stored)
  std::vector<Placement> placements;
};

struct TestIssue {
  std::vector<TestArticle> articles;    // at most 100
  std::map<int, TestPicture> pictures;  // by picture number; numbers below the highest that are
                                        // not given get a 4x1 black kind-1 filler picture
  TestImage intro;                      // 640x480
  std::vector<uint8_t> font;            // 4096 bytes; empty: consoleFont()
};

// Joins lines with CR LF after each, as article texts are stored.
std::string textLines(std::initializer_list<std::string> lines);

// The 8x16 console font of the system (CP437 order), or, where it is missing, a synthetic font
// whose glyph c is filled where bit (row + column) of c is set.
std::vector<uint8_t> consoleFont();

// Members as the archive stores them (already upside down, see above).
std::vector<uint8_t> jpegMember(const TestImage& image);
std::vector<uint8_t> bmpFile(const TestImage& image);  // 24-bit BMP, top row first, uncompressed
// The JPEG file with the size in its frame header changed (the data stays as it was).
std::vector<uint8_t> withFrameSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height);

std::vector<uint8_t> buildArchive(const TestIssue& issue);
// Writes the archive as `folder`/tkm02.dat.
void writeIssue(const std::string& folder, const TestIssue& issue);

// The standard issue: 32 articles (titles "Article N", save names "artN.txt", three lines of text),
// a flat-coloured intro (standardIntroColour), and pictures 1..9, 27 and 28 of distinct flat colours
// (standardPictureColour(n)): 1..4 are 160x40, 5 is 64x64, 6 is 16x16, 7 and 8 are 100x60, 9 is
// 640x480, 27 is 640x20 and 28 is 640x80. Odd numbers are JPEG members, even numbers kind-1 BMPs.
TestIssue standardIssue();
Rgb888 standardPictureColour(int picture);
constexpr Rgb888 standardIntroColour{0x44, 0x82, 0xC4};

}  // namespace tarnwick
