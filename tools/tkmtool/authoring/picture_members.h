#pragma once
// Picture members as the viewer reads them, and the upright image files an issue folder holds.
// The viewer shows the first pixel row of the BMP it reads at the top, and the JPEG conversion
// writes a JPEG's last scan line first, so a JPEG member holds its image upside down and a
// compressed BMP member stores the image's top row first.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/rgb_image.h"

namespace tarnwick {

// The file and information headers before a 24-bit BMP's pixels.
constexpr uint32_t BmpHeaderBytes = 54;

// A PNG or JPEG file, by its signature.
bool loadUprightImage(std::span<const uint8_t> file, RgbImage& image, std::string& error);

// The JPEG member of an upright PNG or JPEG file (`image` is its decoded form). A JPEG is flipped
// without loss where it can be; everything else is encoded at `quality`.
bool makeJpegMember(std::span<const uint8_t> file, const RgbImage& image, int quality, std::vector<uint8_t>& member,
                    std::string& error);
// The compressed 24-bit BMP member of an image.
std::vector<uint8_t> makeBmpMember(const RgbImage& image);

// The upright file that makeJpegMember or makeBmpMember turns back into exactly `member`, with
// its file name extension ("jpg" or "png"); false when there is none (the member must be kept as
// it is stored).
bool uprightFileOf(uint32_t kind, std::span<const uint8_t> member, std::vector<uint8_t>& file, std::string& extension);

// The member for a missing picture number: a compressed BMP of 0x0 pixels, which the viewer loads
// as an empty picture.
std::vector<uint8_t> emptyPictureMember();

}  // namespace tarnwick
