#pragma once
// A whole archive in memory, for the tools: written in the layout the viewer reads, and read back
// with every offset, length, count and kind checked.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace tarnwick {

struct PictureMember {
  uint32_t kind;               // JpegPicture or CompressedBmpPicture
  std::vector<uint8_t> bytes;  // the member as stored (an empty member is allowed)
};

struct ArchiveImage {
  std::vector<uint8_t> font;                // 4096 bytes
  std::vector<uint8_t> intro;               // a JPEG file
  ArticleRecord articles[TextCapacity]{};   // record i describes text i; the rest stay zero
  std::vector<std::vector<uint8_t>> texts;  // compressed text members, at most 100
  std::vector<PictureMember> pictures;      // at most 500
  // Where readArchiveImage found them (writeArchive lays the blocks out anew).
  ArchiveHeaderRecord header{};
  uint64_t fileSize = 0;
  uint64_t usedBytes = 0;  // up to the end of the block or member that ends last

  std::vector<PictureIndexEntry> pictureEntries;
  std::vector<TextIndexEntry> textEntries;
};

// Lays out header, font, intro, article table, indexes and data blocks; each header word before
// an offset holds that block's length. Throws std::length_error, naming what does not fit, for
// an image the format cannot hold: a font other than 4096 bytes, more than 100 texts or 500
// pictures, a text member above 65,535 bytes, more than 30 placements in an article that has a
// text, an unknown kind, or an archive of 4 GiB or more.
std::vector<uint8_t> writeArchive(const ArchiveImage& image);
// False, with a message naming the block and the value, when the bytes are not a whole archive.
// The archive is read by its blocks, so that what is held is what the archive holds.
bool readArchiveImage(const ArchiveSource& source, ArchiveImage& image, std::string& error);
bool readArchiveImage(std::span<const uint8_t> file, ArchiveImage& image, std::string& error);

}  // namespace tarnwick
