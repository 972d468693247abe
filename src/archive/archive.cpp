// The viewer's reads of the archive. Each opens the archive by name, reads, and closes it again.
// Whatever does not fit the tables (a missing or short archive, a count above capacity, an
// unknown picture kind, too many placements) ends start-up with one line naming the archive,
// the block and the value.
#include "archive/archive.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "platform/regular_file.h"
#include "process/fatal_exit.h"
#include "process/working_files.h"

ArchiveHeaderRecord ArchiveHeader;

namespace {

[[noreturn]] void failArchive(const std::string& problem) {
  failStartup((std::string(ArchiveName) + ": " + problem).c_str());
}

// Unbuffered: every read is of one whole block, straight into its destination. Only a regular
// file: a FIFO would hold start-up in the open, a device such as /dev/zero would never end.
std::FILE* openArchive(const char* block) {
  std::string reason;
  std::FILE* archive = openRegularFileToRead(ArchiveName, reason);
  if (!archive) failArchive(std::string("cannot open the archive to read the ") + block + ": " + reason);
  std::setvbuf(archive, nullptr, _IONBF, 0);
  return archive;
}

uint64_t sizeOf(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(file);
  return size < 0 ? 0 : uint64_t(size);
}

// Positions `archive` at `position`, where `what` starts, unless its extent check found `problem`;
// the problem, if any.
std::string seekChecked(std::FILE* archive, const std::string& what, uint64_t position, std::string problem) {
  if (problem.empty() && std::fseek(archive, long(position), SEEK_SET) != 0)
    problem = what + ": cannot seek to position " + std::to_string(position);
  return problem;
}

// Positions `archive` at a block that must lie wholly inside the file; the problem, if any.
std::string seekBlock(std::FILE* archive, const char* block, uint64_t position, uint64_t length) {
  return seekChecked(archive, block, position, checkExtent(block, position, length, sizeOf(archive)));
}

std::string shortRead(const char* block, size_t got, uint64_t length, uint64_t position) {
  return std::string(block) + ": only " + std::to_string(got) + " of " + std::to_string(length) +
         " bytes could be read at position " + std::to_string(position);
}

void readBlock(const char* block, uint64_t position, uint8_t* bytes, size_t length) {
  std::FILE* archive = openArchive(block);
  std::string problem = seekBlock(archive, block, position, length);
  if (problem.empty()) {
    size_t got = std::fread(bytes, 1, length, archive);
    if (got != length) problem = shortRead(block, got, length, position);
  }
  std::fclose(archive);
  if (!problem.empty()) failArchive(problem);
}

uint64_t blockPosition(uint32_t offset) { return uint64_t(offset) + HeaderBytes; }

void failIfSet(const std::string& problem) {
  if (!problem.empty()) failArchive(problem);
}

}  // namespace

void readArchiveHeader() {
  uint8_t bytes[HeaderBytes];
  readBlock("header", 0, bytes, HeaderBytes);
  ArchiveHeader = parseArchiveHeader(bytes);
}

void readFont(uint8_t* font) { readBlock("font block", blockPosition(ArchiveHeader.fontOffset), font, FontBytes); }

void readArticleTable(ArticleRecord* records) {
  std::vector<uint8_t> bytes(ArticleTableBytes);
  readBlock("article table", blockPosition(ArchiveHeader.articleTableOffset), bytes.data(), bytes.size());
  parseArticleTable(bytes.data(), records);
}

void checkArticleRecords(const ArticleRecord* records, uint16_t textCount) {
  failIfSet(checkArticleTable(records, textCount));
}

uint16_t readPictureIndex(PictureIndexEntry* entries) {
  std::vector<uint8_t> bytes(PictureIndexBytes);
  readBlock("picture index", blockPosition(ArchiveHeader.pictureIndexOffset), bytes.data(), bytes.size());
  uint16_t count = 0;
  failIfSet(parsePictureIndex(bytes.data(), entries, count));
  return count;
}

uint16_t readTextIndex(TextIndexEntry* entries) {
  std::vector<uint8_t> bytes(TextIndexBytes);
  readBlock("text index", blockPosition(ArchiveHeader.textIndexOffset), bytes.data(), bytes.size());
  uint16_t count = 0;
  failIfSet(parseTextIndex(bytes.data(), entries, count));
  return count;
}

void extractMember(const MemberExtent& member) {
  std::FILE* archive = openArchive(member.item.c_str());
  std::string problem = seekChecked(archive, member.item, member.position, checkMemberExtent(member, sizeOf(archive)));
  if (!problem.empty()) {
    std::fclose(archive);
    failArchive(problem);
  }
  std::FILE* temp = createWorkingFile(workingFile("temp"));
  if (!temp) {
    std::fclose(archive);
    failStartup("Cannot create the working file temp.");
  }
  std::setvbuf(temp, nullptr, _IONBF, 0);  // the member goes out in one write
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(member.length);
  size_t got = std::fread(buffer.get(), 1, member.length, archive);
  if (got != member.length) problem = shortRead(member.item.c_str(), got, member.length, member.position);
  bool written = std::fwrite(buffer.get(), 1, got, temp) == got;
  written = closeWorkingFile(temp) && written;
  std::fclose(archive);
  if (!problem.empty()) failArchive(problem);
  if (!written) failStartup("Cannot write the working file temp.");
}
