#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "archive/archive.h"
#include "archive/codec.h"
#include "archive/content.h"
#include "display/display.h"
#include "display/reader_band.h"
#include "display/video_mode.h"
#include "imaging/imaging.h"
#include "process/fatal_exit.h"
#include "process/termination.h"
#include "process/working_files.h"

Article Articles[ArticleCapacity];

namespace {

constexpr int ProgressRow = 408;
constexpr int LabelX = 10;
constexpr int BracketX = 360;
constexpr int FirstMarkX = 100;
constexpr int GlyphWidth = 8;
constexpr char TextsLabel[] = "TEXTS    [";
constexpr char PicturesLabel[] = "PICTURES [";
constexpr char ProgressMark[] = {char(254), 0};

// The tables of one load; the article table alone is 28 KB, too much for the stack.
ArticleRecord ArticleRecords[TextCapacity];
PictureIndexEntry PictureEntries[PictureIndexCapacity];
TextIndexEntry TextEntries[TextCapacity];

[[noreturn]] void failItem(const char* what, int item) {
  char message[160];
  std::snprintf(message, sizeof message, "%s: %s %d", ArchiveName, what, item);
  failStartup(message);
}

[[noreturn]] void failPicture(int picture, const std::string& problem) {
  failStartup((std::string(ArchiveName) + ": picture " + std::to_string(picture) + ": " + problem).c_str());
}

// The label, the bracket and the mark of item `item` over the intro on page 0. A glyph drawn at x
// covers columns x + 1 to x + 8 and drawText does not clip, so a mark that would leave the 640
// columns (item 67 on) is not drawn.
void drawProgress(const char* label, int item) {
  drawText(LabelX, ProgressRow, label, MenuTextColour, 0);
  drawText(BracketX, ProgressRow, "]", MenuTextColour, 0);
  int markX = FirstMarkX + GlyphWidth * item;
  if (markX + GlyphWidth < ScreenWidth) drawText(markX, ProgressRow, ProgressMark, MenuTextColour, 0);
  if (OneMegabyteMode) copyPageZeroToVideoMemory();
}

void deleteWorkingFiles() {
  std::remove(workingFile("temp").c_str());
  std::remove(workingFile("temp2").c_str());
}

// The whole of "temp2" in a new block of its length (`length` receives it).
uint8_t* readExpandedText(int text, size_t& length) {
  std::string path = workingFile("temp2");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) failItem("cannot open the working file temp2 for text", text);
  std::setvbuf(file, nullptr, _IONBF, 0);  // one read, straight into the text buffer
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (size < 0) {
    std::fclose(file);
    failItem("cannot read the working file temp2 for text", text);
  }
  length = size_t(size);
  uint8_t* bytes = new (std::nothrow) uint8_t[length];
  if (!bytes) {
    std::fclose(file);
    failItem("not enough memory for text", text);
  }
  size_t got = std::fread(bytes, 1, length, file);
  std::fclose(file);
  if (got != length) {
    delete[] bytes;
    failItem("cannot read the working file temp2 for text", text);
  }
  return bytes;
}

void loadText(int text) {
  extractMember(textMemberExtent(ArchiveHeader, text, TextEntries[text]));
  expandWorkingFile();

  uint8_t* lineArea = new (std::nothrow) uint8_t[LineAreaBytes];
  if (!lineArea) failItem("not enough memory for the lines of text", text);
  size_t length = 0;
  uint8_t* bytes = readExpandedText(text, length);
  uint16_t lineCount = reflowText(bytes, length, lineArea);
  delete[] bytes;
  if (lineCount == TextTooLong) {
    delete[] lineArea;
    char what[80];
    std::snprintf(what, sizeof what, "more than %d lines in text", int(LineAreaLines));
    failItem(what, text);
  }

  Article& article = Articles[text];
  size_t lineBytes = size_t(lineCount) * TextLineBytes;
  article.lines = new (std::nothrow) uint8_t[lineBytes];
  if (!article.lines) failItem("not enough memory for the lines of text", text);
  std::memcpy(article.lines, lineArea, lineBytes);
  article.lineCount = lineCount;

  const ArticleRecord& record = ArticleRecords[text];
  std::memcpy(article.title, record.title, sizeof article.title);
  std::memcpy(article.saveName, record.saveName, sizeof article.saveName);
  article.placementCount = record.placementCount;
  std::memcpy(article.placements, record.placements, sizeof article.placements);

  delete[] lineArea;
  deleteWorkingFiles();
  drawProgress(TextsLabel, text);
}

void loadPicture(int picture) {
  const PictureIndexEntry& entry = PictureEntries[picture];
  extractMember(pictureMemberExtent(ArchiveHeader, picture, entry));
  std::string temp2 = workingFile("temp2");
  switch (entry.kind) {
    case CompressedBmpPicture:
      if (!expandWorkingFileWithin(MaxBmpFileBytes))
        failPicture(picture, "expands to more than " + std::to_string(MaxBmpFileBytes) +
                                 " bytes, more than any picture of at most " + std::to_string(MaxPictureSide) + "x" +
                                 std::to_string(MaxPictureSide) + " pixels");
      break;
    case JpegPicture:
      if (std::string refusal = convertJpegToBmp(workingFile("temp").c_str(), temp2.c_str()); !refusal.empty())
        failPicture(picture, refusal);
      break;
    default:
      failItem("unknown kind of picture", picture);
  }
  readBmpPicture(temp2.c_str(), picture);
  if (picture == MenuBackgroundPicture) {
    readBmpScreenBuffer(temp2.c_str(), ReaderBackground, Brightness::Quarter);
    std::memcpy(CleanReaderBackground, ReaderBackground, ScreenBytes);
  }
  drawProgress(PicturesLabel, picture);
}

}  // namespace

void loadContent() {
  readArticleTable(ArticleRecords);
  uint16_t pictureCount = readPictureIndex(PictureEntries);
  uint16_t textCount = readTextIndex(TextEntries);
  checkArticleRecords(ArticleRecords, textCount);

  // A termination signal ends start-up between items: a large issue takes a while.
  for (int text = 0; text < textCount; ++text) {
    endStartupIfTerminated();
    loadText(text);
  }
  // The intro again, without the texts line; the screen shows it with the first pictures mark.
  copyPicture(ReaderBackground, 0);
  for (int picture = 0; picture < pictureCount; ++picture) {
    endStartupIfTerminated();
    loadPicture(picture);
  }
  deleteWorkingFiles();
}

void releaseContent() {
  for (Article& article : Articles) {
    delete[] article.lines;
    article = {};
  }
  for (Picture& picture : PictureTable) {
    delete[] picture.pixels;
    picture = {};
  }
}
