// A whole archive in memory: written in the layout the viewer reads, and read back with every
// offset, length, count and kind checked against the bytes that are there.
#include "archive/archive_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "archive/archive_layout.h"

namespace tarnwick {

namespace {

// The order the writer lays the blocks out in (the viewer finds them by their offsets alone).
struct Layout {
  // Offsets are kept relative to the header's end while `size` counts from the start of the file,
  // so the first block placed gets offset 0. The font then takes the file to 56 + 4096 = 4152
  // bytes and the article table gets offset 4096.
  ArchiveHeaderRecord header{};
  uint64_t size = HeaderBytes;

  // Places a block of `length` bytes at the end; sets its offset and its length word.
  void place(uint32_t ArchiveHeaderRecord::*offset, uint32_t ArchiveHeaderRecord::*lengthWord, uint64_t length) {
    // Summed in 64 bits before the casts below: once the block's end, counted from the header,
    // fits in 32 bits, so do its offset and its length.
    if (size + length - HeaderBytes > UINT32_MAX) throw std::length_error("archive: 4 GiB or more");
    header.*offset = uint32_t(size - HeaderBytes);
    header.*lengthWord = uint32_t(length);
    size += length;
  }
};

// Runs before anything is laid out, because writeArchive narrows counts and text lengths to 16
// bits and copies without further checks. A violation is thrown as std::length_error with the
// block or member and the value at fault.
void checkImage(const ArchiveImage& image) {
  if (image.font.size() != FontBytes) throw std::length_error("font block: not 4096 bytes");
  if (image.texts.size() > size_t(TextCapacity))
    throw std::length_error("text index: " + std::to_string(image.texts.size()) + " texts, at most 100");
  if (image.pictures.size() > size_t(PictureIndexCapacity))
    throw std::length_error("picture index: " + std::to_string(image.pictures.size()) + " pictures, at most 500");
  // The text index stores a length in 16 bits: 65535 bytes pass, 65536 would be written as 0.
  for (size_t text = 0; text < image.texts.size(); ++text)
    if (image.texts[text].size() > UINT16_MAX)
      throw std::length_error("text " + std::to_string(text) + ": member of " +
                              std::to_string(image.texts[text].size()) + " bytes is above 65535");
  // The cast loses nothing, since the number of texts was held to 100 above.
  if (std::string problem = checkArticleTable(image.articles, uint16_t(image.texts.size())); !problem.empty())
    throw std::length_error(problem);
  for (size_t picture = 0; picture < image.pictures.size(); ++picture)
    if (std::string problem = checkPictureKind(int(picture), image.pictures[picture].kind); !problem.empty())
      throw std::length_error(problem);
}

// A 64-bit total, so that Layout::place sees the true size of a data block and can refuse it
// instead of receiving a wrapped sum.
uint64_t sumOfSizes(const auto& members, auto bytesOf) {
  uint64_t total = 0;
  for (const auto& member : members) total += bytesOf(member).size();
  return total;
}

// Has no bounds check of its own: the file must already have its full size and the layout must
// have reserved the room at `offset`.
void put(std::vector<uint8_t>& file, uint32_t offset, const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + HeaderBytes + offset);
}

}  // namespace

// Works in two passes: the layout settles every offset and the total size first, then the blocks
// are filled in at those offsets. An image that breaks a limit throws before the file's memory is
// allocated.
std::vector<uint8_t> writeArchive(const ArchiveImage& image) {
  checkImage(image);
  using H = ArchiveHeaderRecord;
  Layout layout;
  layout.place(&H::fontOffset, &H::fontLength, FontBytes);
  layout.place(&H::articleTableOffset, &H::articleTableLength, ArticleTableBytes);
  layout.place(&H::pictureIndexOffset, &H::pictureIndexLength, PictureIndexBytes);
  layout.place(&H::textIndexOffset, &H::textIndexLength, TextIndexBytes);
  layout.place(&H::introOffset, &H::introLength, image.intro.size());
  layout.place(
      &H::pictureDataOffset, &H::pictureDataLength,
      sumOfSizes(image.pictures, [](const PictureMember& p) -> const std::vector<uint8_t>& { return p.bytes; }));
  layout.place(&H::textDataOffset, &H::textDataLength,
               sumOfSizes(image.texts, [](const std::vector<uint8_t>& t) -> const std::vector<uint8_t>& { return t; }));
  const H& header = layout.header;

  // Zero-filled, so index slots past the last picture or text stay zero.
  std::vector<uint8_t> file(layout.size, 0);
  formatArchiveHeader(header, file.data());
  put(file, header.fontOffset, image.font);
  put(file, header.introOffset, image.intro);
  // The table has a fixed size, so 100 records are written however few texts there are.
  for (int article = 0; article < TextCapacity; ++article)
    formatArticleRecord(image.articles[article],
                        file.data() + HeaderBytes + header.articleTableOffset + ArticleRecordBytes * article);

  uint8_t* pictureIndex = file.data() + HeaderBytes + header.pictureIndexOffset;
  writeU16(pictureIndex, uint16_t(image.pictures.size()));
  // Member offsets count from the start of the picture data block, not from the header. Pictures
  // of 10 and 20 bytes get offsets 0 and 10, and the second is copied to pictureDataOffset + 10.
  // The sum can't wrap, because place() has already bounded the block's total.
  uint32_t offset = 0;
  for (size_t picture = 0; picture < image.pictures.size(); ++picture) {
    const PictureMember& member = image.pictures[picture];
    formatPictureIndexEntry({uint32_t(member.bytes.size()), offset, member.kind},
                            pictureIndex + CountBytes + PictureIndexEntryBytes * picture);
    put(file, header.pictureDataOffset + offset, member.bytes);
    offset += uint32_t(member.bytes.size());
  }

  uint8_t* textIndex = file.data() + HeaderBytes + header.textIndexOffset;
  writeU16(textIndex, uint16_t(image.texts.size()));
  // Starts again at zero, as text offsets count from the text data block.
  offset = 0;
  for (size_t text = 0; text < image.texts.size(); ++text) {
    const std::vector<uint8_t>& member = image.texts[text];
    formatTextIndexEntry({uint16_t(member.size()), offset}, textIndex + CountBytes + TextIndexEntryBytes * text);
    put(file, header.textDataOffset + offset, member);
    offset += uint32_t(member.size());
  }
  return file;
}

namespace {

// Reads of the archive's blocks and members that stop at the first problem.
struct Reader {
  // Borrowed from readArchiveImage, which opens and closes it; `error` likewise refers to the
  // caller's string.
  std::FILE* file;
  uint64_t size;
  std::string& error;
  // The furthest end of any non-empty read, counted from the start of the file: 56 after the
  // header, and later blocks can only raise it.
  uint64_t used = 0;

  // The caller must have checked the extent first, as `length` is allocated before a byte is read.
  // A zero length succeeds without touching the file and leaves `used` alone, so an empty member
  // may have any position its extent check accepts.
  bool readAt(const std::string& what, uint64_t position, uint64_t length, std::vector<uint8_t>& bytes) {
    bytes.resize(length);
    if (length > 0 && std::fseek(file, long(position), SEEK_SET) != 0) {
      error = what + ": cannot seek to position " + std::to_string(position);
      return false;
    }
    size_t got = length > 0 ? std::fread(bytes.data(), 1, length, file) : 0;
    if (got != length) error = shortRead(what.c_str(), got, length, position);
    if (length > 0) used = std::max(used, position + length);
    return got == length;
  }
  // The block's bytes, when it lies wholly inside the file.
  bool block(const char* name, uint32_t offset, uint64_t length, std::vector<uint8_t>& bytes) {
    // Widened before adding: an offset of 0xFFFFFFFF plus 56 would wrap to 55 in 32 bits and land
    // inside the header.
    uint64_t position = uint64_t(offset) + HeaderBytes;
    error = checkExtent(name, position, length, size);
    // The && keeps an extent that failed its check from being allocated or read.
    return error.empty() && readAt(name, position, length, bytes);
  }
  bool member(const MemberExtent& extent, std::vector<uint8_t>& copy) {
    error = checkMemberExtent(extent, size);
    return error.empty() && readAt(extent.item, extent.position, extent.length, copy);
  }
  // True when a check found nothing wrong; otherwise its message becomes the error.
  bool passes(std::string problem) {
    // Also clears the message when the check passed, so `error` is empty after a successful load.
    error = std::move(problem);
    return error.empty();
  }
};

// The header comes first because it locates the other blocks, and both indexes come before the
// members they describe. It stops at the first problem, leaving in `image` what was read up to
// then.
bool readFrom(Reader& read, ArchiveImage& image) {
  std::vector<uint8_t> bytes;
  if (!read.passes(checkExtent("header", 0, HeaderBytes, read.size)) || !read.readAt("header", 0, HeaderBytes, bytes))
    return false;
  ArchiveHeaderRecord header = parseArchiveHeader(bytes.data());
  image.header = header;
  image.fileSize = read.size;

  if (!read.block("font block", header.fontOffset, FontBytes, image.font)) return false;
  if (!read.member(introExtent(header), image.intro)) return false;

  if (!read.block("article table", header.articleTableOffset, ArticleTableBytes, bytes)) return false;
  // Parsed at once, since the next block is read into the same `bytes`.
  parseArticleTable(bytes.data(), image.articles);

  if (!read.block("picture index", header.pictureIndexOffset, PictureIndexBytes, bytes)) return false;
  PictureIndexEntry pictures[PictureIndexCapacity];
  uint16_t pictureCount = 0;
  if (!read.passes(parsePictureIndex(bytes.data(), pictures, pictureCount))) return false;

  if (!read.block("text index", header.textIndexOffset, TextIndexBytes, bytes)) return false;
  TextIndexEntry texts[TextCapacity];
  uint16_t textCount = 0;
  if (!read.passes(parseTextIndex(bytes.data(), texts, textCount))) return false;
  // Waits for the text index: the check needs the text count, which is unknown when the article
  // table is read.
  if (!read.passes(checkArticleTable(image.articles, textCount))) return false;

  for (int picture = 0; picture < pictureCount; ++picture) {
    PictureMember member{pictures[picture].kind, {}};
    if (!read.member(pictureMemberExtent(header, picture, pictures[picture]), member.bytes)) return false;
    // The member and its index entry are added together, after the read succeeded, so the same
    // number finds both in their two vectors.
    image.pictures.push_back(std::move(member));
    image.pictureEntries.push_back(pictures[picture]);
  }
  for (int text = 0; text < textCount; ++text) {
    std::vector<uint8_t> member;
    if (!read.member(textMemberExtent(header, text, texts[text]), member)) return false;
    image.texts.push_back(std::move(member));
    image.textEntries.push_back(texts[text]);
  }
  return true;
}

}  // namespace

// The image is emptied first, so nothing of an earlier load survives. On false, `error` holds the
// reason and the image may be partly filled.
bool readArchiveImage(const ArchiveSource& source, ArchiveImage& image, std::string& error) {
  image = ArchiveImage{};
  std::string reason;
  std::FILE* file = openArchiveSource(source, reason);
  if (!file) {
    error = "cannot open the archive: " + reason;
    return false;
  }
  // sizeOf leaves the stream at its end, which does no harm because readAt seeks before it reads.
  Reader read{file, sizeOf(file), error};
  bool whole = readFrom(read, image);
  // Set after a failure too, and then tells how far the reading got.
  image.usedBytes = read.used;
  std::fclose(file);
  return whole;
}

// The bytes need to live only until the call returns, as members are copied into the image's own
// vectors.
bool readArchiveImage(std::span<const uint8_t> file, ArchiveImage& image, std::string& error) {
  return readArchiveImage(ArchiveSource{"", file}, image, error);
}

}  // namespace tarnwick
