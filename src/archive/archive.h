#pragma once
// The archive tkm02.dat: header, blocks, records, and the reads that take members out of it.
// All numbers are little-endian and read field by field.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "process/load_failure.h"

namespace tarnwick {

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

// Where the archive's bytes come from: the viewer opens tkm02.dat by name for every read; a tool
// names another file, or holds the bytes in memory.
struct ArchiveSource {
  std::string path = ArchiveName;
  std::span<const uint8_t> bytes;  // read instead when `path` is empty
};

// Opens the source for unbuffered binary reading; null, with the reason, when it can't be opened
// or is no regular file (platform/regular_file.h).
std::FILE* openArchiveSource(const ArchiveSource& source, std::string& reason);
// The size of an open archive (0 when it has none, as a device may not).
uint64_t sizeOf(std::FILE* file);
// "BLOCK: only GOT of LENGTH bytes could be read at position POSITION".
std::string shortRead(const char* block, size_t got, uint64_t length, uint64_t position);

// The block reads, each opening the archive and closing it again. A missing archive, a short
// read, a count above capacity or an unknown picture kind is a failure: one line naming the
// archive, the block and the value.
[[nodiscard]] LoadFailure readArchiveHeader(const ArchiveSource& source, ArchiveHeaderRecord& header);
[[nodiscard]] LoadFailure readFont(const ArchiveSource& source, const ArchiveHeaderRecord& header,
                                   uint8_t* font);  // 4096 bytes
[[nodiscard]] LoadFailure readArticleTable(const ArchiveSource& source, const ArchiveHeaderRecord& header,
                                           ArticleRecord* records);  // 100 records
[[nodiscard]] LoadFailure readPictureIndex(const ArchiveSource& source, const ArchiveHeaderRecord& header,
                                           PictureIndexEntry* entries, uint16_t& count);  // 500 entries
[[nodiscard]] LoadFailure readTextIndex(const ArchiveSource& source, const ArchiveHeaderRecord& header,
                                        TextIndexEntry* entries, uint16_t& count);  // 100 entries
// A failure in the same way when an article below the text count has more than 30 placements;
// the records past the count are never read.
[[nodiscard]] LoadFailure checkArticleRecords(const ArticleRecord* records, uint16_t textCount);

// Where a member lies: the item it holds, its block and its position from the start of the file,
// the block's offset, the header and the member's offset summed in 64 bits, so that no offset can
// wrap a member back in front of its block.
struct MemberExtent {
  std::string item;   // "text 3", "picture 12", "intro"
  const char* block;  // the block it lies in
  uint32_t offset;    // within the block
  uint64_t position;  // from the start of the file
  uint32_t length;
};
MemberExtent textMemberExtent(const ArchiveHeaderRecord& header, int text, const TextIndexEntry& entry);
MemberExtent pictureMemberExtent(const ArchiveHeaderRecord& header, int picture, const PictureIndexEntry& entry);
MemberExtent introExtent(const ArchiveHeaderRecord& header);
// Copies the member into the working file "temp". A member that does not lie wholly inside the
// archive is a failure in the same way, naming the item and its block.
[[nodiscard]] LoadFailure extractMember(const ArchiveSource& source, const MemberExtent& member);

}  // namespace tarnwick
