#pragma once
// The archive's records as bytes: little-endian fields decoded and encoded one by one, and the
// checks that the viewer's reads and the tools' whole-archive reader share.
#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "display/display.h"  // FontBytes

namespace tarnwick {

constexpr uint32_t CountBytes = 2;  // the 16-bit count before each index
constexpr uint32_t PictureIndexBytes = CountBytes + PictureIndexCapacity * PictureIndexEntryBytes;  // 6002
constexpr uint32_t TextIndexBytes = CountBytes + TextCapacity * TextIndexEntryBytes;                // 802
constexpr uint32_t PlacementBytes = 6;

uint16_t readU16(const uint8_t* bytes);
uint32_t readU32(const uint8_t* bytes);
void writeU16(uint8_t* bytes, uint16_t value);
void writeU32(uint8_t* bytes, uint32_t value);

ArchiveHeaderRecord parseArchiveHeader(const uint8_t* bytes);          // HeaderBytes
void parseArticleRecord(const uint8_t* bytes, ArticleRecord& record);  // ArticleRecordBytes
PictureIndexEntry parsePictureIndexEntry(const uint8_t* bytes);        // PictureIndexEntryBytes
TextIndexEntry parseTextIndexEntry(const uint8_t* bytes);              // TextIndexEntryBytes

void formatArchiveHeader(const ArchiveHeaderRecord& header, uint8_t* bytes);
void formatArticleRecord(const ArticleRecord& record, uint8_t* bytes);
void formatPictureIndexEntry(const PictureIndexEntry& entry, uint8_t* bytes);
void formatTextIndexEntry(const TextIndexEntry& entry, uint8_t* bytes);

// Each check returns an empty string when the value is sound, else the message's text after the
// archive's name, for example "picture index: count 501 is above 500".
std::string checkPictureKind(int picture, uint32_t kind);
std::string checkPlacementCount(int article, uint16_t placementCount);
// A block of `length` bytes at absolute `position` in a file of `fileSize` bytes.
std::string checkExtent(const char* block, uint64_t position, uint64_t length, uint64_t fileSize);

// The fixed blocks, read one way by the viewer and the tools. The index parsers check the count
// and the kinds of the pictures in use; entries beyond the count are kept as they are.
std::string parsePictureIndex(const uint8_t* bytes, PictureIndexEntry* entries, uint16_t& count);  // PictureIndexBytes
std::string parseTextIndex(const uint8_t* bytes, TextIndexEntry* entries, uint16_t& count);        // TextIndexBytes
void parseArticleTable(const uint8_t* bytes, ArticleRecord* records);                              // ArticleTableBytes
// Only the records of articles that exist (below the text count) are read, so only they count.
std::string checkArticleTable(const ArticleRecord* records, uint16_t textCount);

// Empty when the member lies wholly inside a file of `fileSize` bytes, else the problem, naming
// the item and its block.
std::string checkMemberExtent(const MemberExtent& member, uint64_t fileSize);

}  // namespace tarnwick
