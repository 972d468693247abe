// An issue out of its archive, item by item in start-up's order. Every member travels through the
// working files: copied out of the archive into "temp", expanded or converted into "temp2" (the
// intro into "intro.bmp"), and read back. The first item that fails stops the load.
#include <cstring>
#include <new>
#include <string>

#include "archive/archive.h"
#include "archive/content.h"
#include "archive/member_expansion.h"
#include "display/display.h"
#include "imaging/imaging.h"
#include "process/working_files.h"

namespace tarnwick {

// Takes an issue apart step by step: loadIssue reads the header, font and intro, then loadContent
// fills the file-wide LoadTablesState and walks the texts before the pictures. Each step returns a
// LoadFailure, which its caller tests at once and passes up, so nothing after a failed step runs.
// Lines and pixels gather in the caller's LoadedIssue; adoptIssue then moves the pointers into
// ContentState and GraphicsState, and releaseIssue or releaseContent frees them from whichever
// side holds them.
ContentStateRecord ContentState;

namespace {

// The tables of one load; the article table alone is 28 KB, too much for the stack.
struct LoadTablesStateRecord {
  // Indexed by text number, as TextEntries is: entry 3 of both describes text 3.
  ArticleRecord ArticleRecords[TextCapacity];
  PictureIndexEntry PictureEntries[PictureIndexCapacity];
  TextIndexEntry TextEntries[TextCapacity];
};
// Every load overwrites this one instance, so two loads must not overlap.
LoadTablesStateRecord LoadTablesState;

std::string itemName(const char* kind, int number) { return std::string(kind) + " " + std::to_string(number); }

// "tkm02.dat: WHAT text 3".
LoadFailure itemFailure(const char* kind, int number, const std::string& what) {
  return loadFailure(itemName(kind, number), std::string(ArchiveName) + ": " + what + " " + itemName(kind, number));
}

// A failure of a working-file step, named after the item it was for.
LoadFailure forItem(LoadFailure failure, const std::string& item) {
  // Only the item is replaced; the line and status stay as the failing step worded them.
  failure.item = item;
  return failure;
}

// Runs after each text and once after the last picture. An item that fails returns before reaching
// it.
void deleteWorkingFiles() {
  removeWorkingFile(workingFile("temp"));
  removeWorkingFile(workingFile("temp2"));
}

// The whole of "temp2" in a new block of its length (`length` receives it).
LoadFailure readExpandedText(int text, uint8_t*& bytes, size_t& length) {
  std::FILE* file = openWorkingFile(workingFile("temp2"));
  if (!file) return itemFailure("text", text, "cannot open the working file temp2 for");
  std::setvbuf(file, nullptr, _IONBF, 0);  // one read, straight into the text buffer
  // The end position gives the size; without the seek back, the read below would start at the end
  // and get nothing.
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  // ftell answers -1 on failure. This has to be tested before the cast to size_t, which would turn
  // it into a huge length.
  if (size < 0) {
    std::fclose(file);
    return itemFailure("text", text, "cannot read the working file temp2 for");
  }
  length = size_t(size);
  // An empty file is no memory failure: new[] of zero bytes still returns a non-null pointer.
  bytes = new (std::nothrow) uint8_t[length];
  if (!bytes) {
    std::fclose(file);
    return itemFailure("text", text, "not enough memory for");
  }
  size_t got = std::fread(bytes, 1, length, file);
  std::fclose(file);
  // On a short read the block is freed here, so after any failure the caller has nothing to free
  // and must not use `bytes`. On success the caller owns the block.
  if (got != length) {
    delete[] bytes;
    return itemFailure("text", text, "cannot read the working file temp2 for");
  }
  return {};
}

// The text's lines, cut in the line area and then copied into a block of exactly their size.
LoadFailure reflowExpandedText(int text, Article& article) {
  // The number of lines is known only after cutting, so the text is cut into an area of the
  // largest size allowed. Every return below must free it.
  uint8_t* lineArea = new (std::nothrow) uint8_t[LineAreaBytes];
  if (!lineArea) return itemFailure("text", text, "not enough memory for the lines of");
  size_t length = 0;
  uint8_t* bytes = nullptr;
  if (LoadFailure failure = readExpandedText(text, bytes, length); failure.failed) {
    delete[] lineArea;
    return failure;
  }
  // For example, the 7 bytes "Hello", CR, LF give one line: 5 characters, then 125 blanks.
  uint16_t lineCount = reflowText(bytes, length, lineArea);
  delete[] bytes;
  // TextTooLong is 3847, one more than the 3846 lines that fit, so it can't be mistaken for a real
  // count.
  if (lineCount == TextTooLong) {
    delete[] lineArea;
    return itemFailure("text", text, "more than " + std::to_string(LineAreaLines) + " lines in");
  }
  // 3 lines take 390 bytes, where the line area holds 500,000.
  size_t lineBytes = size_t(lineCount) * TextLineBytes;
  article.lines = new (std::nothrow) uint8_t[lineBytes];
  if (!article.lines) {
    delete[] lineArea;
    return itemFailure("text", text, "not enough memory for the lines of");
  }
  std::memcpy(article.lines, lineArea, lineBytes);
  // Set only once the lines are in place, so a failure above leaves the count as it was.
  article.lineCount = lineCount;
  delete[] lineArea;
  return {};
}

LoadFailure loadText(const ArchiveSource& source, LoadedIssue& issue, int text) {
  const std::string item = itemName("text", text);
  if (LoadFailure failure =
          extractMember(source, textMemberExtent(issue.header, text, LoadTablesState.TextEntries[text]));
      failure.failed)
    return failure;
  if (LoadFailure failure = expandWorkingFile(item); failure.failed) return failure;

  Article& article = issue.articles[text];
  if (LoadFailure failure = reflowExpandedText(text, article); failure.failed) return failure;
  // readTables has already put these records through checkArticleRecords, so they are copied
  // without further tests.
  const ArticleRecord& record = LoadTablesState.ArticleRecords[text];
  std::memcpy(article.title, record.title, sizeof article.title);
  std::memcpy(article.saveName, record.saveName, sizeof article.saveName);
  article.placementCount = record.placementCount;
  std::memcpy(article.placements, record.placements, sizeof article.placements);
  deleteWorkingFiles();
  return {};
}

LoadFailure pictureProblem(int picture, const std::string& problem) {
  // Puts the item before the problem, where itemFailure puts it last.
  return loadFailure(itemName("picture", picture),
                     std::string(ArchiveName) + ": " + itemName("picture", picture) + ": " + problem);
}

// "temp2" holds the picture's BMP file once this succeeds.
LoadFailure decodePicture(int picture, const PictureIndexEntry& entry, const LoadSteps& steps) {
  const std::string item = itemName("picture", picture);
  switch (entry.kind) {
    case CompressedBmpPicture: {
      bool tooLong = false;
      if (LoadFailure failure = expandWorkingFileWithin(item, MaxBmpFileBytes, tooLong); failure.failed) return failure;
      // Passing the limit is not reported as a failure, so it needs its own test; otherwise an
      // incomplete "temp2" would go on to be read as a picture.
      if (tooLong)
        return pictureProblem(picture, "expands to more than " + std::to_string(MaxBmpFileBytes) +
                                           " bytes, more than any picture of at most " +
                                           std::to_string(MaxPictureSide) + "x" + std::to_string(MaxPictureSide) +
                                           " pixels");
      return {};
    }
    // The result lands in "temp2" just as an expanded BMP does, so loadPicture reads both kinds
    // the same way.
    case JpegPicture:
      return convertJpegToBmp(workingFile("temp").c_str(), workingFile("temp2").c_str(),
                              {item, std::string(ArchiveName) + ": " + item + ": ", steps.libraryWarnings});
    // Must fail: "temp2" is not deleted between pictures, so going on could read the previous
    // picture's file.
    default:
      return itemFailure("picture", picture, "unknown kind of");
  }
}

LoadFailure loadPicture(const ArchiveSource& source, LoadedIssue& issue, int picture, const LoadSteps& steps) {
  const PictureIndexEntry& entry = LoadTablesState.PictureEntries[picture];
  const std::string item = itemName("picture", picture);
  if (LoadFailure failure = extractMember(source, pictureMemberExtent(issue.header, picture, entry)); failure.failed)
    return failure;
  if (LoadFailure failure = decodePicture(picture, entry, steps); failure.failed) return failure;
  const std::string temp2 = workingFile("temp2");
  if (LoadFailure failure = readBmpPicture(temp2.c_str(), picture, issue.pictures[picture]); failure.failed)
    return forItem(failure, item);
  // This picture is read from "temp2" a second time, now as a screen buffer that replaces the
  // intro, so the file must still be there.
  if (picture == MenuBackgroundPicture) {
    if (LoadFailure failure = readBmpScreenBuffer(temp2.c_str(), issue.readerBackground, Brightness::Quarter);
        failure.failed)
      return forItem(failure, item);
    // Copied after the dimming, so both buffers hold the quarter-brightness picture.
    std::memcpy(issue.cleanReaderBackground, issue.readerBackground, ScreenBytes);
  }
  return {};
}

// The intro goes through the working files into the reader background.
LoadFailure loadIntro(const ArchiveSource& source, LoadedIssue& issue, const LoadSteps& steps) {
  if (LoadFailure failure = extractMember(source, introExtent(issue.header)); failure.failed) return failure;
  const std::string introBmp = workingFile("intro.bmp");
  const std::string prefix = std::string(ArchiveName) + ": intro: ";
  if (LoadFailure failure =
          convertJpegToBmp(workingFile("temp").c_str(), introBmp.c_str(), {"intro", prefix, steps.libraryWarnings});
      failure.failed)
    return failure;
  if (LoadFailure failure = readBmpScreenBuffer(introBmp.c_str(), issue.readerBackground, Brightness::Full);
      failure.failed)
    return forItem(failure, "intro");
  // deleteWorkingFiles doesn't cover "intro.bmp", so it is removed here; "temp" is left to a later
  // step.
  removeWorkingFile(introBmp);
  return {};
}

LoadFailure readTables(const ArchiveSource& source, LoadedIssue& issue) {
  if (LoadFailure failure = readArticleTable(source, issue.header, LoadTablesState.ArticleRecords); failure.failed)
    return failure;
  if (LoadFailure failure = readPictureIndex(source, issue.header, LoadTablesState.PictureEntries, issue.pictureCount);
      failure.failed)
    return failure;
  if (LoadFailure failure = readTextIndex(source, issue.header, LoadTablesState.TextEntries, issue.textCount);
      failure.failed)
    return failure;
  // Comes last because it needs the text count that readTextIndex fills in.
  return checkArticleRecords(LoadTablesState.ArticleRecords, issue.textCount);
}

// Without a hook the answer is a default LoadFailure, which counts as success.
LoadFailure interruption(const LoadSteps& steps) { return steps.interrupted ? steps.interrupted() : LoadFailure{}; }

LoadFailure loadItems(const ArchiveSource& source, LoadedIssue& issue, const LoadSteps& steps) {
  for (int text = 0; text < issue.textCount; ++text) {
    if (LoadFailure failure = interruption(steps); failure.failed) return failure;
    if (LoadFailure failure = loadText(source, issue, text); failure.failed) return failure;
    if (steps.textLoaded) steps.textLoaded(text);
  }
  // Called even when the issue has no texts or no pictures.
  if (steps.picturesStart) steps.picturesStart();
  for (int picture = 0; picture < issue.pictureCount; ++picture) {
    if (LoadFailure failure = interruption(steps); failure.failed) return failure;
    if (LoadFailure failure = loadPicture(source, issue, picture, steps); failure.failed) return failure;
    if (steps.pictureLoaded) steps.pictureLoaded(picture);
  }
  // The pictures reuse the same two files, so one removal after the last is enough.
  deleteWorkingFiles();
  return {};
}

}  // namespace

LoadFailure loadIssue(const ArchiveSource& source, LoadedIssue& issue, const LoadSteps& steps) {
  // The header comes first because the font, the intro and the tables are all located through it.
  if (LoadFailure failure = readArchiveHeader(source, issue.header); failure.failed) return failure;
  if (LoadFailure failure = readFont(source, issue.header, issue.font); failure.failed) return failure;
  if (LoadFailure failure = loadIntro(source, issue, steps); failure.failed) return failure;
  if (steps.introRead) steps.introRead();
  return loadContent(source, issue, steps);
}

LoadFailure loadContent(const ArchiveSource& source, LoadedIssue& issue, const LoadSteps& steps) {
  // The tables supply both the counts loadItems loops over and the entries it looks up. Both
  // reader background blocks must already be set here too, since the menu background picture is
  // written into them.
  if (LoadFailure failure = readTables(source, issue); failure.failed) return failure;
  return loadItems(source, issue, steps);
}

namespace {

// Gives back what the articles' lines and the pictures' pixels hold, wherever the tables are.
void releaseTables(Article (&articles)[ArticleCapacity], Picture (&pictures)[PictureCapacity]) {
  for (Article& article : articles) {
    delete[] article.lines;
    // Clearing the entry drops the freed pointer, so releasing the same tables again does no harm;
    // entries never filled hold null, which delete[] accepts.
    article = {};
  }
  // Goes by index because notePicturePixels wants the picture's number; it is told 0 for unused
  // slots as well.
  for (int picture = 0; picture < PictureCapacity; ++picture) {
    delete[] pictures[picture].pixels;
    pictures[picture] = {};
    notePicturePixels(picture, 0);
  }
}

}  // namespace

// The font and the two backgrounds are the caller's blocks and are not freed.
void releaseIssue(LoadedIssue& issue) { releaseTables(issue.articles, issue.pictures); }

void adoptIssue(LoadedIssue& issue) {
  for (int article = 0; article < ArticleCapacity; ++article) {
    // Copies the `lines` pointer, not the lines. Whatever the table entry held is overwritten
    // without being freed, which is why the tables must be empty.
    ContentState.Articles[article] = issue.articles[article];
    // Leaves the table as the only owner, so a later releaseIssue can't free lines the viewer is
    // using.
    issue.articles[article] = {};
  }
  for (int picture = 0; picture < PictureCapacity; ++picture) {
    GraphicsState.PictureTable[picture] = issue.pictures[picture];
    issue.pictures[picture] = {};
  }
}

void releaseContent() { releaseTables(ContentState.Articles, GraphicsState.PictureTable); }

}  // namespace tarnwick
