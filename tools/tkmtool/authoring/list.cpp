// tkmtool list: what an archive holds, checked as the viewer would need it.
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_image.h"
#include "archive/archive_layout.h"
#include "archive/code_page_437.h"
#include "authoring/member_summary.h"
#include "common/file_bytes.h"
#include "subcommands.h"

namespace tarnwick {

namespace {

constexpr const char* ListUsage =
    "usage: tkmtool list ARCHIVE\n\n"
    "Shows the header; every picture member with its offset, length, kind and the size\n"
    "the viewer decodes it to; every text member with its line count; and each\n"
    "article's title, save name (as UTF-8) and placements.\n";

// Shows the seven blocks with the offset as stored and the position in the file, which is the
// offset plus HeaderBytes. The sum is made in 64 bits, so a damaged offset close to 4294967295 is
// printed as a large position and does not wrap to a small one.
void printHeader(const ArchiveHeaderRecord& header) {
  // Length stands before offset, the order in which the table below fills them. Both are uint32_t,
  // so exchanging the two here would compile and print wrong columns.
  struct Block {
    const char* name;
    uint32_t length, offset;
  };
  const Block blocks[] = {
      {"font block", header.fontLength, header.fontOffset},
      {"picture data", header.pictureDataLength, header.pictureDataOffset},
      {"text data", header.textDataLength, header.textDataOffset},
      {"article table", header.articleTableLength, header.articleTableOffset},
      {"picture index", header.pictureIndexLength, header.pictureIndexOffset},
      {"text index", header.textIndexLength, header.textIndexOffset},
      {"intro block", header.introLength, header.introOffset},
  };
  std::printf("header (offsets count from byte %u; the word before each offset):\n", HeaderBytes);
  for (const Block& block : blocks)
    std::printf("  %-14s offset %10u  position %10llu  word %10u\n", block.name, block.offset,
                (unsigned long long)block.offset + HeaderBytes, block.length);
}

void printPictures(const ArchiveImage& image) {
  std::printf("pictures: %zu\n", image.pictures.size());
  // pictureEntries runs parallel to pictures: the same number gives the index entry and the
  // member's bytes. A kind other than JpegPicture is labelled as a compressed BMP, with the number
  // itself printed beside it.
  for (size_t picture = 0; picture < image.pictures.size(); ++picture) {
    const PictureIndexEntry& entry = image.pictureEntries[picture];
    std::printf("  picture %3zu  offset %10u  length %9u  kind %u %-16s  %s\n", picture, entry.offset, entry.length,
                entry.kind, entry.kind == JpegPicture ? "(JPEG)" : "(compressed BMP)",
                pictureSummary(entry.kind, image.pictures[picture].bytes).c_str());
  }
}

void printTexts(const ArchiveImage& image) {
  std::printf("texts: %zu\n", image.texts.size());
  for (size_t text = 0; text < image.texts.size(); ++text) {
    const TextIndexEntry& entry = image.textEntries[text];
    std::printf("  text %3zu  offset %10u  length %6u  %s\n", text, entry.offset, unsigned(entry.length),
                textSummary(image.texts[text]).c_str());
  }
}

// The number of texts decides how many articles are listed; records of the article table beyond it
// are not shown.
void printArticles(const ArchiveImage& image) {
  std::printf("articles: %zu\n", image.texts.size());
  for (size_t article = 0; article < image.texts.size(); ++article) {
    const ArticleRecord& record = image.articles[article];
    // Titles are padded with spaces to the full field, so the length is found from the end. "News"
    // gives 4, spaces inside a title stay, and a blank title ends at 0 and prints as "".
    size_t titleLength = sizeof record.title;
    while (titleLength > 0 && record.title[titleLength - 1] == ' ') --titleLength;
    // The search for the zero is bounded by the field, since a save name may fill it completely
    // and have no terminator.
    size_t nameLength = strnlen(reinterpret_cast<const char*>(record.saveName), sizeof record.saveName);
    std::printf("  article %2zu  title \"%s\"  save name \"%s\"  placements %u\n", article,
                shownText({record.title, titleLength}).c_str(), shownText({record.saveName, nameLength}).c_str(),
                unsigned(record.placementCount));
    for (int i = 0; i < record.placementCount; ++i)
      std::printf("    picture %3u at x %u, y %u\n", unsigned(record.placements[i].picture),
                  unsigned(record.placements[i].x), unsigned(record.placements[i].y));
  }
}

}  // namespace

int runList(int argc, char** argv) {
  // A status of 0 or more is the exit status and ends the command here; a negative one means that
  // the arguments are in order.
  if (int status = checkArguments(argc, argv, 1, ListUsage); status >= 0) return status;
  std::string error;
  if (!checkInputFile(argv[0], error)) {
    std::fprintf(stderr, "tkmtool: %s\n", error.c_str());
    return 1;
  }
  // The whole archive is read before the first line of the listing is printed. A file that cannot
  // be read therefore gives a message on stderr and status 1, not half a listing.
  ArchiveImage image;
  if (!readArchiveImage(ArchiveSource{argv[0], {}}, image, error)) {
    std::fprintf(stderr, "tkmtool: %s: %s\n", argv[0], error.c_str());
    return 1;
  }
  std::printf("archive %s: %llu bytes\n", argv[0], (unsigned long long)image.fileSize);
  printHeader(image.header);
  printPictures(image);
  printTexts(image);
  printArticles(image);
  return 0;
}

}  // namespace tarnwick
