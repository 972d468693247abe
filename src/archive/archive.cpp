// The viewer's reads of the archive. Each opens the archive, reads, and closes it again. Whatever
// does not fit the tables (a missing or short archive, a count above capacity, an unknown picture
// kind, too many placements) stops the load with one line naming the archive, the block and the
// value.
#include "archive/archive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "platform/regular_file.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {

LoadFailure archiveFailure(const std::string& item, const std::string& problem) {
  return loadFailure(item, std::string(ArchiveName) + ": " + problem);
}

LoadFailure cannotOpen(const std::string& block, const std::string& reason) {
  return archiveFailure(block, "cannot open the archive to read the " + block + ": " + reason);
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

LoadFailure readBlock(const ArchiveSource& source, const char* block, uint64_t position, uint8_t* bytes,
                      size_t length) {
  std::string reason;
  std::FILE* archive = openArchiveSource(source, reason);
  if (!archive) return cannotOpen(block, reason);
  std::string problem = seekBlock(archive, block, position, length);
  if (problem.empty()) {
    size_t got = std::fread(bytes, 1, length, archive);
    if (got != length) problem = shortRead(block, got, length, position);
  }
  std::fclose(archive);
  if (!problem.empty()) return archiveFailure(block, problem);
  return {};
}

uint64_t blockPosition(uint32_t offset) { return uint64_t(offset) + HeaderBytes; }

LoadFailure failureIfSet(const char* block, const std::string& problem) {
  if (!problem.empty()) return archiveFailure(block, problem);
  return {};
}

}  // namespace

uint64_t sizeOf(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(file);
  return size < 0 ? 0 : uint64_t(size);
}

std::string shortRead(const char* block, size_t got, uint64_t length, uint64_t position) {
  return std::string(block) + ": only " + std::to_string(got) + " of " + std::to_string(length) +
         " bytes could be read at position " + std::to_string(position);
}

// Unbuffered: every read is of one whole block, straight into its destination. Bytes in memory
// read through a stream of their own, so that both sources take one path. A file only when it is
// a regular one: a FIFO would hold the load in the open, a device such as /dev/zero never ends.
std::FILE* openArchiveSource(const ArchiveSource& source, std::string& reason) {
  static uint8_t none = 0;  // what an empty span reads from (it may hold no pointer)
  uint8_t* bytes = source.bytes.empty() ? &none : const_cast<uint8_t*>(source.bytes.data());
  std::FILE* archive = source.path.empty() ? fmemopen(bytes, source.bytes.size(), "rb")
                                           : openRegularFileToRead(source.path.c_str(), reason);
  if (!archive && source.path.empty()) reason = std::strerror(errno);
  if (archive) std::setvbuf(archive, nullptr, _IONBF, 0);
  return archive;
}

LoadFailure readArchiveHeader(const ArchiveSource& source, ArchiveHeaderRecord& header) {
  uint8_t bytes[HeaderBytes];
  LoadFailure failure = readBlock(source, "header", 0, bytes, HeaderBytes);
  if (!failure.failed) header = parseArchiveHeader(bytes);
  return failure;
}

LoadFailure readFont(const ArchiveSource& source, const ArchiveHeaderRecord& header, uint8_t* font) {
  return readBlock(source, "font block", blockPosition(header.fontOffset), font, FontBytes);
}

LoadFailure readArticleTable(const ArchiveSource& source, const ArchiveHeaderRecord& header, ArticleRecord* records) {
  std::vector<uint8_t> bytes(ArticleTableBytes);
  LoadFailure failure =
      readBlock(source, "article table", blockPosition(header.articleTableOffset), bytes.data(), bytes.size());
  if (!failure.failed) parseArticleTable(bytes.data(), records);
  return failure;
}

LoadFailure checkArticleRecords(const ArticleRecord* records, uint16_t textCount) {
  return failureIfSet("article table", checkArticleTable(records, textCount));
}

LoadFailure readPictureIndex(const ArchiveSource& source, const ArchiveHeaderRecord& header, PictureIndexEntry* entries,
                             uint16_t& count) {
  std::vector<uint8_t> bytes(PictureIndexBytes);
  count = 0;
  LoadFailure failure =
      readBlock(source, "picture index", blockPosition(header.pictureIndexOffset), bytes.data(), bytes.size());
  if (failure.failed) return failure;
  return failureIfSet("picture index", parsePictureIndex(bytes.data(), entries, count));
}

LoadFailure readTextIndex(const ArchiveSource& source, const ArchiveHeaderRecord& header, TextIndexEntry* entries,
                          uint16_t& count) {
  std::vector<uint8_t> bytes(TextIndexBytes);
  count = 0;
  LoadFailure failure =
      readBlock(source, "text index", blockPosition(header.textIndexOffset), bytes.data(), bytes.size());
  if (failure.failed) return failure;
  return failureIfSet("text index", parseTextIndex(bytes.data(), entries, count));
}

LoadFailure extractMember(const ArchiveSource& source, const MemberExtent& member) {
  std::string reason;
  std::FILE* archive = openArchiveSource(source, reason);
  if (!archive) return cannotOpen(member.item, reason);
  std::string problem = seekChecked(archive, member.item, member.position, checkMemberExtent(member, sizeOf(archive)));
  if (!problem.empty()) {
    std::fclose(archive);
    return archiveFailure(member.item, problem);
  }
  std::FILE* temp = createWorkingFile(workingFile("temp"));
  if (!temp) {
    std::fclose(archive);
    return loadFailure(member.item, "Cannot create the working file temp.");
  }
  std::setvbuf(temp, nullptr, _IONBF, 0);                         // the member goes out in one write
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[member.length]);  // left unfilled: the read fills it
  size_t got = std::fread(buffer.get(), 1, member.length, archive);
  if (got != member.length) problem = shortRead(member.item.c_str(), got, member.length, member.position);
  bool written = std::fwrite(buffer.get(), 1, got, temp) == got;
  written = closeWorkingFile(temp) && written;
  std::fclose(archive);
  if (!problem.empty()) return archiveFailure(member.item, problem);
  if (!written) return loadFailure(member.item, "Cannot write the working file temp.");
  return {};
}

}  // namespace tarnwick
