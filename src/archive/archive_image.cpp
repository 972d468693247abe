// A whole archive in memory: written in the layout the viewer reads, and read back with every
// offset, length, count and kind checked against the bytes that are there.
#include "archive/archive_image.h"

#include <algorithm>
#include <stdexcept>

#include "archive/archive_layout.h"

namespace {

// The order the writer lays the blocks out in (the viewer finds them by their offsets alone).
struct Layout {
  ArchiveHeaderRecord header{};
  uint64_t size = HeaderBytes;

  // Places a block of `length` bytes at the end; sets its offset and its length word.
  void place(uint32_t ArchiveHeaderRecord::*offset, uint32_t ArchiveHeaderRecord::*lengthWord, uint64_t length) {
    if (size + length - HeaderBytes > UINT32_MAX) throw std::length_error("archive: 4 GiB or more");
    header.*offset = uint32_t(size - HeaderBytes);
    header.*lengthWord = uint32_t(length);
    size += length;
  }
};

void checkImage(const ArchiveImage& image) {
  if (image.font.size() != FontBytes) throw std::length_error("font block: not 4096 bytes");
  if (image.texts.size() > size_t(TextCapacity))
    throw std::length_error("text index: " + std::to_string(image.texts.size()) + " texts, at most 100");
  if (image.pictures.size() > size_t(PictureIndexCapacity))
    throw std::length_error("picture index: " + std::to_string(image.pictures.size()) + " pictures, at most 500");
  for (size_t text = 0; text < image.texts.size(); ++text)
    if (image.texts[text].size() > UINT16_MAX)
      throw std::length_error("text " + std::to_string(text) + ": member of " + std::to_string(image.texts[text].size()) +
                              " bytes is above 65535");
  for (int article = 0; article < TextCapacity; ++article)
    if (std::string problem = checkPlacementCount(article, image.articles[article].placementCount); !problem.empty())
      throw std::length_error(problem);
  for (size_t picture = 0; picture < image.pictures.size(); ++picture)
    if (std::string problem = checkPictureKind(int(picture), image.pictures[picture].kind); !problem.empty())
      throw std::length_error(problem);
}

uint64_t sumOfSizes(const auto& members, auto bytesOf) {
  uint64_t total = 0;
  for (const auto& member : members) total += bytesOf(member).size();
  return total;
}

void put(std::vector<uint8_t>& file, uint32_t offset, const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), file.begin() + HeaderBytes + offset);
}

}  // namespace

std::vector<uint8_t> writeArchive(const ArchiveImage& image) {
  checkImage(image);
  using H = ArchiveHeaderRecord;
  Layout layout;
  layout.place(&H::fontOffset, &H::fontLength, FontBytes);
  layout.place(&H::articleTableOffset, &H::articleTableLength, ArticleTableBytes);
  layout.place(&H::pictureIndexOffset, &H::pictureIndexLength, PictureIndexBytes);
  layout.place(&H::textIndexOffset, &H::textIndexLength, TextIndexBytes);
  layout.place(&H::introOffset, &H::introLength, image.intro.size());
  layout.place(&H::pictureDataOffset, &H::pictureDataLength,
               sumOfSizes(image.pictures, [](const PictureMember& p) -> const std::vector<uint8_t>& { return p.bytes; }));
  layout.place(&H::textDataOffset, &H::textDataLength,
               sumOfSizes(image.texts, [](const std::vector<uint8_t>& t) -> const std::vector<uint8_t>& { return t; }));
  const H& header = layout.header;

  std::vector<uint8_t> file(layout.size, 0);
  formatArchiveHeader(header, file.data());
  put(file, header.fontOffset, image.font);
  put(file, header.introOffset, image.intro);
  for (int article = 0; article < TextCapacity; ++article)
    formatArticleRecord(image.articles[article],
                        file.data() + HeaderBytes + header.articleTableOffset + ArticleRecordBytes * article);

  uint8_t* pictureIndex = file.data() + HeaderBytes + header.pictureIndexOffset;
  writeU16(pictureIndex, uint16_t(image.pictures.size()));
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

// Reads of the archive's bytes that stop at the first problem.
struct Reader {
  std::span<const uint8_t> file;
  std::string& error;

  bool block(const std::string& name, uint64_t position, uint64_t length, std::vector<uint8_t>* copy = nullptr) {
    error = checkExtent(name.c_str(), position, length, file.size());
    if (!error.empty()) return false;
    if (copy) copy->assign(file.begin() + long(position), file.begin() + long(position + length));
    return true;
  }
  const uint8_t* at(uint64_t position) const { return file.data() + position; }
  // True when a check found nothing wrong; otherwise its message becomes the error.
  bool passes(std::string problem) {
    error = std::move(problem);
    return error.empty();
  }
};

uint64_t blockPosition(uint32_t offset) { return uint64_t(offset) + HeaderBytes; }

}  // namespace

bool readArchiveImage(std::span<const uint8_t> file, ArchiveImage& image, std::string& error) {
  Reader read{file, error};
  image = ArchiveImage{};
  if (!read.block("header", 0, HeaderBytes)) return false;
  ArchiveHeaderRecord header = parseArchiveHeader(file.data());

  if (!read.block("font block", blockPosition(header.fontOffset), FontBytes, &image.font)) return false;
  if (!read.block("intro block", blockPosition(header.introOffset), header.introLength, &image.intro)) return false;

  uint64_t table = blockPosition(header.articleTableOffset);
  if (!read.block("article table", table, ArticleTableBytes)) return false;
  for (int article = 0; article < TextCapacity; ++article) {
    parseArticleRecord(read.at(table + ArticleRecordBytes * article), image.articles[article]);
    if (!read.passes(checkPlacementCount(article, image.articles[article].placementCount))) return false;
  }

  uint64_t pictureIndex = blockPosition(header.pictureIndexOffset);
  if (!read.block("picture index", pictureIndex, PictureIndexBytes)) return false;
  uint16_t pictureCount = readU16(read.at(pictureIndex));
  if (!read.passes(checkPictureCount(pictureCount))) return false;
  for (int picture = 0; picture < pictureCount; ++picture) {
    PictureIndexEntry entry = parsePictureIndexEntry(read.at(pictureIndex + CountBytes + PictureIndexEntryBytes * picture));
    if (!read.passes(checkPictureKind(picture, entry.kind))) return false;
    PictureMember member{entry.kind, {}};
    if (!read.block("picture " + std::to_string(picture), blockPosition(header.pictureDataOffset) + entry.offset,
                    entry.length, &member.bytes))
      return false;
    image.pictures.push_back(std::move(member));
  }

  uint64_t textIndex = blockPosition(header.textIndexOffset);
  if (!read.block("text index", textIndex, TextIndexBytes)) return false;
  uint16_t textCount = readU16(read.at(textIndex));
  if (!read.passes(checkTextCount(textCount))) return false;
  for (int text = 0; text < textCount; ++text) {
    TextIndexEntry entry = parseTextIndexEntry(read.at(textIndex + CountBytes + TextIndexEntryBytes * text));
    std::vector<uint8_t> member;
    if (!read.block("text " + std::to_string(text), blockPosition(header.textDataOffset) + entry.offset, entry.length,
                    &member))
      return false;
    image.texts.push_back(std::move(member));
  }
  return true;
}
