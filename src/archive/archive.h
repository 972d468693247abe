#pragma once
// The archive tkm02.dat: header, blocks, records, and the reads that take members out of it.
// All numbers are little-endian and read field by field.
#include <cstdint>

constexpr const char* ArchiveName = "tkm02.dat";
constexpr uint32_t HeaderBytes = 56;
constexpr uint32_t ArticleRecordBytes = 284;
constexpr uint32_t ArticleTableBytes = 28400;
constexpr uint32_t PictureIndexEntryBytes = 12;
constexpr uint32_t TextIndexEntryBytes = 8;
constexpr int TextCapacity = 100;
constexpr int PictureIndexCapacity = 500;
constexpr int PlacementCapacity = 30;

// Offsets count from the end of the header. Each word before an offset holds that block's length
// when the archive writer made the file; the viewer never reads those words.
struct ArchiveHeaderRecord {
  uint32_t fontLength, fontOffset;
  uint32_t pictureDataLength, pictureDataOffset;
  uint32_t textDataLength, textDataOffset;
  uint32_t articleTableLength, articleTableOffset;
  uint32_t pictureIndexLength, pictureIndexOffset;
  uint32_t textIndexLength, textIndexOffset;
  uint32_t introLength, introOffset;
};
extern ArchiveHeaderRecord ArchiveHeader;

struct Placement {
  uint16_t x, y, picture;
};

struct ArticleRecord {
  uint8_t title[80];
  uint8_t saveName[20];  // NUL-terminated within the 20 bytes
  uint16_t placementCount;
  Placement placements[PlacementCapacity];
};

enum PictureKind : uint32_t { JpegPicture = 0, CompressedBmpPicture = 1 };

struct PictureIndexEntry {
  uint32_t length, offset, kind;
};

struct TextIndexEntry {
  uint16_t length;
  uint32_t offset;
};

// The block reads, each opening the archive by name and closing it again. A missing archive, a
// short read, a count above capacity, a placement count above 30 or an unknown picture kind is
// fatal: one line naming the archive, the block and the value, then the start-up failure path.
void readArchiveHeader();
void readFont(uint8_t* font);  // 4096 bytes
void readArticleTable(ArticleRecord* records);  // 100 records
uint16_t readPictureIndex(PictureIndexEntry* entries);  // 500 entries; returns the count
uint16_t readTextIndex(TextIndexEntry* entries);        // 100 entries; returns the count

// Copies `length` bytes at absolute `position` of the archive into the working file "temp".
void extractMember(uint32_t position, uint32_t length);
