/*
 * Turns archive records from byte buffers into structs and back, and builds the error texts for
 * counts, picture kinds and extents that break the format's limits. Nothing here reads a file or
 * tests a buffer's size, so the caller must pass a buffer that holds the whole record or block.
 * The two index parsers check while they decode, whereas the header and the article table are
 * decoded unchecked. Checking the article table needs the text count from the text index, and
 * locating a member needs the decoded header, so those are parsed first.
 */
#include "archive/archive_layout.h"

#include <cstdio>

namespace tarnwick {

// Going byte by byte works at any alignment, which the indexes need: their entries start after a
// 2-byte count, so the 32-bit fields do not fall on multiples of four.
uint16_t readU16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

uint32_t readU32(const uint8_t* bytes) {
  // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
  // shifted into the sign bit.
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeU16(uint8_t* bytes, uint16_t value) {
  bytes[0] = uint8_t(value);
  bytes[1] = uint8_t(value >> 8);
}

void writeU32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

namespace {

// The header's fourteen words in file order.
constexpr uint32_t ArchiveHeaderRecord::*HeaderWords[] = {
    &ArchiveHeaderRecord::fontLength,         &ArchiveHeaderRecord::fontOffset,
    &ArchiveHeaderRecord::pictureDataLength,  &ArchiveHeaderRecord::pictureDataOffset,
    &ArchiveHeaderRecord::textDataLength,     &ArchiveHeaderRecord::textDataOffset,
    &ArchiveHeaderRecord::articleTableLength, &ArchiveHeaderRecord::articleTableOffset,
    &ArchiveHeaderRecord::pictureIndexLength, &ArchiveHeaderRecord::pictureIndexOffset,
    &ArchiveHeaderRecord::textIndexLength,    &ArchiveHeaderRecord::textIndexOffset,
    &ArchiveHeaderRecord::introLength,        &ArchiveHeaderRecord::introOffset,
};
// Ties the table to the header's size, because the parse and format loops run to HeaderBytes / 4
// and index the table without a check: 14 words of 4 bytes are 56 bytes.
static_assert(sizeof HeaderWords / sizeof HeaderWords[0] * 4 == HeaderBytes);

// Byte positions inside one article record: the title has bytes 0 to 80, the save name 81 to 101,
// the 16-bit count 102 and 103, and the placements the rest.
constexpr uint32_t TitleAt = 0, SaveNameAt = 81, PlacementCountAt = 102, PlacementsAt = 104;
static_assert(PlacementsAt + PlacementCapacity * PlacementBytes == ArticleRecordBytes);

// The values pass through C varargs, so each must match its conversion exactly; callers cast
// integers and pass c_str(). Text beyond 239 characters is cut off.
std::string format(const char* pattern, auto... values) {
  char text[240];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// Whether `length` bytes at `position` end within a file of `fileSize` bytes, without a sum that
// could wrap.
bool liesWithin(uint64_t position, uint64_t length, uint64_t fileSize) {
  // The first test keeps the subtraction from going below zero. With a file of 110 bytes, 20 bytes
  // at position 100 fail because only 10 remain, while 0 bytes at position 110 pass.
  return position <= fileSize && length <= fileSize - position;
}

}  // namespace

ArchiveHeaderRecord parseArchiveHeader(const uint8_t* bytes) {
  ArchiveHeaderRecord header{};
  for (uint32_t word = 0; word < HeaderBytes / 4; ++word) header.*HeaderWords[word] = readU32(bytes + 4 * word);
  return header;
}

void formatArchiveHeader(const ArchiveHeaderRecord& header, uint8_t* bytes) {
  for (uint32_t word = 0; word < HeaderBytes / 4; ++word) writeU32(bytes + 4 * word, header.*HeaderWords[word]);
}

void parseArticleRecord(const uint8_t* bytes, ArticleRecord& record) {
  for (size_t i = 0; i < sizeof record.title; ++i) record.title[i] = bytes[TitleAt + i];
  for (size_t i = 0; i < sizeof record.saveName; ++i) record.saveName[i] = bytes[SaveNameAt + i];
  record.placementCount = readU16(bytes + PlacementCountAt);
  // Every slot is decoded whatever the count says, so an excessive count can't drive this loop
  // past the array and unused slots survive a rewrite.
  for (int i = 0; i < PlacementCapacity; ++i) {
    const uint8_t* placement = bytes + PlacementsAt + PlacementBytes * i;
    record.placements[i] = {readU16(placement), readU16(placement + 2), readU16(placement + 4)};
  }
}

void formatArticleRecord(const ArticleRecord& record, uint8_t* bytes) {
  // Clears the record first, so a byte that no field covers is written as zero instead of keeping
  // the buffer's old content.
  for (uint32_t i = 0; i < ArticleRecordBytes; ++i) bytes[i] = 0;
  for (size_t i = 0; i < sizeof record.title; ++i) bytes[TitleAt + i] = record.title[i];
  for (size_t i = 0; i < sizeof record.saveName; ++i) bytes[SaveNameAt + i] = record.saveName[i];
  writeU16(bytes + PlacementCountAt, record.placementCount);
  for (int i = 0; i < PlacementCapacity; ++i) {
    uint8_t* placement = bytes + PlacementsAt + PlacementBytes * i;
    writeU16(placement, record.placements[i].x);
    writeU16(placement + 2, record.placements[i].y);
    writeU16(placement + 4, record.placements[i].picture);
  }
}

PictureIndexEntry parsePictureIndexEntry(const uint8_t* bytes) {
  // The braces fill the members by position, so this order must follow the struct's declaration.
  return {readU32(bytes), readU32(bytes + 4), readU32(bytes + 8)};
}

void formatPictureIndexEntry(const PictureIndexEntry& entry, uint8_t* bytes) {
  writeU32(bytes, entry.length);
  writeU32(bytes + 4, entry.offset);
  writeU32(bytes + 8, entry.kind);
}

// Bytes 2 and 3 are skipped here and written as zero by formatTextIndexEntry, so other values
// there are lost in a rewrite.
TextIndexEntry parseTextIndexEntry(const uint8_t* bytes) { return {readU16(bytes), readU32(bytes + 4)}; }

void formatTextIndexEntry(const TextIndexEntry& entry, uint8_t* bytes) {
  writeU16(bytes, entry.length);
  writeU16(bytes + 2, 0);
  writeU32(bytes + 4, entry.offset);
}

std::string checkPictureKind(int picture, uint32_t kind) {
  if (kind == JpegPicture || kind == CompressedBmpPicture) return {};
  return format("picture index: picture %d has kind %u (0 or 1 expected)", picture, unsigned(kind));
}

std::string checkPlacementCount(int article, uint16_t placementCount) {
  if (placementCount <= PlacementCapacity) return {};
  return format("article table: article %d has %u placements (at most %d)", article, unsigned(placementCount),
                PlacementCapacity);
}

std::string checkExtent(const char* block, uint64_t position, uint64_t length, uint64_t fileSize) {
  if (liesWithin(position, length, fileSize)) return {};
  return format("%s: %llu bytes at position %llu run past the end of the file (%llu bytes)", block,
                (unsigned long long)length, (unsigned long long)position, (unsigned long long)fileSize);
}

std::string parsePictureIndex(const uint8_t* bytes, PictureIndexEntry* entries, uint16_t& count) {
  // The count is stored before it is tested, so the caller sees a rejected count too; in that case
  // the entries are left untouched.
  count = readU16(bytes);
  if (count > PictureIndexCapacity)
    return format("picture index: count %u is above %d", unsigned(count), PictureIndexCapacity);
  for (int picture = 0; picture < PictureIndexCapacity; ++picture) {
    entries[picture] = parsePictureIndexEntry(bytes + CountBytes + PictureIndexEntryBytes * picture);
    // Unused entries are decoded but their kind is not judged. A bad kind in a used entry ends the
    // loop, leaving the later entries undecoded.
    if (picture >= count) continue;
    if (std::string problem = checkPictureKind(picture, entries[picture].kind); !problem.empty()) return problem;
  }
  return {};
}

std::string parseTextIndex(const uint8_t* bytes, TextIndexEntry* entries, uint16_t& count) {
  count = readU16(bytes);
  if (count > TextCapacity) return format("text index: count %u is above %d", unsigned(count), TextCapacity);
  for (int text = 0; text < TextCapacity; ++text)
    entries[text] = parseTextIndexEntry(bytes + CountBytes + TextIndexEntryBytes * text);
  return {};
}

void parseArticleTable(const uint8_t* bytes, ArticleRecord* records) {
  for (int article = 0; article < TextCapacity; ++article)
    parseArticleRecord(bytes + ArticleRecordBytes * article, records[article]);
}

std::string checkArticleTable(const ArticleRecord* records, uint16_t textCount) {
  // The second bound keeps the loop inside the records even if the text count was not checked
  // beforehand.
  for (int article = 0; article < textCount && article < TextCapacity; ++article)
    if (std::string problem = checkPlacementCount(article, records[article].placementCount); !problem.empty())
      return problem;
  return {};
}

// Offsets in the header count from the header's end, and an entry's offset from the start of its
// block. With a block offset of 1000 and an entry offset of 200, the text starts at 1000 + 56 +
// 200 = 1256. The first operand is widened to 64 bits so that the sum of 32-bit values can't wrap.
MemberExtent textMemberExtent(const ArchiveHeaderRecord& header, int text, const TextIndexEntry& entry) {
  return {"text " + std::to_string(text), "text data block", entry.offset,
          uint64_t(header.textDataOffset) + HeaderBytes + entry.offset, entry.length};
}

MemberExtent pictureMemberExtent(const ArchiveHeaderRecord& header, int picture, const PictureIndexEntry& entry) {
  return {"picture " + std::to_string(picture), "picture data block", entry.offset,
          uint64_t(header.pictureDataOffset) + HeaderBytes + entry.offset, entry.length};
}

MemberExtent introExtent(const ArchiveHeaderRecord& header) {
  // The intro has no index entry: its length comes from the header and its offset within its own
  // block is 0.
  return {"intro", "intro block", 0, uint64_t(header.introOffset) + HeaderBytes, header.introLength};
}

std::string checkMemberExtent(const MemberExtent& member, uint64_t fileSize) {
  if (liesWithin(member.position, member.length, fileSize)) return {};
  // Reports both the offset within the block, as the index stores it, and the absolute position
  // that was tested.
  return format("%s: %u bytes at offset %u of the %s (position %llu) run past the end of the file (%llu bytes)",
                member.item.c_str(), unsigned(member.length), unsigned(member.offset), member.block,
                (unsigned long long)member.position, (unsigned long long)fileSize);
}

}  // namespace tarnwick
