/*
 * Builds an archive image in memory from an issue folder. The manifest issue.toml names the files;
 * the font, the intro, the articles and the pictures are then read, tested and converted in that
 * order. A FolderReader carries the folder, the options, the image and the problem list through
 * these steps. A font, intro, article or picture that fails adds its problem and the reading goes
 * on, so one run reports more than the first fault. The image can therefore be partly filled, and
 * a caller must look for errors before using it.
 */
#include "authoring/issue_folder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "archive/content.h"
#include "authoring/font_file.h"
#include "authoring/manifest.h"
#include "authoring/picture_members.h"
#include "authoring/text_markup.h"
#include "common/codec_bytes.h"
#include "common/file_bytes.h"
#include "display/display.h"
#include "reader/save_name.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

// The space character, which fills a title up to the full width of its field.
constexpr uint8_t Blank = 32;

// Lives for one readIssue call. The options, the image and the problem list are references to the
// caller's objects, which must outlive it.
struct FolderReader {
  fs::path folder;
  const FolderOptions& options;
  FolderImage& image;
  Problems& problems;

  // Adds an error (or a warning) about `item`; returns false so that a step can end with it.
  bool fail(Problem::Item item, int number, const std::string& where, const std::string& text,
            Problem::Severity severity = Problem::Error) {
    // The line stays 0 because a place in a source file is written into `where` instead.
    problems.list.push_back({severity, item, number, 0, where, text});
    return false;
  }
  bool failIssue(const std::string& text) { return fail(Problem::Issue, 0, "", text); }
  bool readFile(Problem::Item item, int number, const std::string& name, std::vector<uint8_t>& bytes, uint64_t limit,
                const char* what) {
    std::string error;
    return readFileBytes(folder / name, bytes, error, limit, what) || fail(item, number, "", error);
  }
  // A null pointer tells the decoders not to transliterate. The list then stays empty, and
  // noteTransliterations has nothing to add.
  Transliterations* transliterations(Transliterations& list) { return options.transliterate ? &list : nullptr; }
  void noteTransliterations(Problem::Item item, int number, const std::string& file, const Transliterations& list) {
    for (const Transliteration& t : list)
      fail(item, number, t.line > 0 ? file + ":" + std::to_string(t.line) + ":" + std::to_string(t.column) : file,
           t.note, Problem::Warning);
  }

  // Reading and recognising the font are joined by &&, so a file that could not be read gives one
  // error and not a second one about its contents.
  void readFont(const std::string& name) {
    std::vector<uint8_t> file;
    std::string error;
    if (readFile(Problem::Issue, 0, name, file, FontFileLimit, "a font file") &&
        !readFontBytes(file, image.archive.font, error))
      fail(Problem::Issue, 0, name, error);
  }

  void readIntro(const IssueManifest& manifest) {
    std::vector<uint8_t> file;
    if (!readFile(Problem::Issue, 0, manifest.intro, file, IntroFileLimit, "an intro file")) return;
    // A stored intro goes into the archive byte for byte, with neither its format nor its size
    // looked at here; the viewer's start-up judges it.
    if (manifest.introStored) {
      image.archive.intro = std::move(file);
      return;
    }
    RgbImage picture;
    std::string error;
    std::string where = "intro " + manifest.intro;
    if (!loadUprightImage(file, picture, error)) {
      fail(Problem::Issue, 0, where, error);
    } else if (picture.width != PageWidth || picture.height != PageHeight) {
      fail(Problem::Issue, 0, where,
           "is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + " (640x480 needed)");
    } else if (!makeJpegMember(file, picture, manifest.quality, image.archive.intro, error)) {
      fail(Problem::Issue, 0, where, error);
    }
  }

  // Fills a record field of `capacity` bytes with the converted text and then padding. The length
  // is tested after conversion, in bytes of the result, not of the UTF-8. On failure nothing is
  // written, so the field keeps what it held.
  bool readPlainText(int number, const char* field, const std::string& utf8, size_t capacity, uint8_t* out,
                     uint8_t padding) {
    std::vector<uint8_t> text;
    std::string error;
    Transliterations list;
    if (!decodePlainText(utf8, text, error, transliterations(list)))
      return fail(Problem::Article, number, "", std::string(field) + ": " + error);
    // These notes have no source file to point to, so the field's name goes in front of the text
    // to say where the character stood.
    for (Transliteration& t : list) t.note = std::string(field) + ": " + t.note;
    noteTransliterations(Problem::Article, number, "", list);
    if (text.size() > capacity)
      return fail(Problem::Article, number, "",
                  std::string(field) + " is " + std::to_string(text.size()) + " characters (at most " +
                      std::to_string(capacity) + ")");
    // The padding is laid over the whole field first and the text over its beginning. A text of
    // exactly `capacity` bytes is allowed and leaves no padding.
    std::memset(out, padding, capacity);
    std::memcpy(out, text.data(), text.size());
    return true;
  }

  // Lines of at most 130 bytes, and no more lines than the viewer's line area holds (counted by
  // the viewer's own reflow).
  bool checkLines(int number, const std::string& file, std::span<const uint8_t> text) {
    bool ok = true;
    size_t lineStart = 0, line = 1;
    // Runs one step past the last byte so that a text without a closing line break still has its
    // last line measured. With "ab", 13, 10, "cd" the first line ends at i = 2 with length 2, the
    // next starts at 4, and the end at i = 6 gives length 2 again. A 13 without a 10 after it
    // counts as an ordinary byte of its line.
    for (size_t i = 0; i <= text.size(); ++i) {
      bool lineEnd = i == text.size() || (text[i] == 13 && i + 1 < text.size() && text[i + 1] == 10);
      if (!lineEnd) continue;
      if (i - lineStart > size_t(TextLineBytes))
        ok = fail(Problem::Article, number, file + ":" + std::to_string(line),
                  "the line is " + std::to_string(i - lineStart) + " bytes with its markup (at most 130)");
      lineStart = i + 2;
      ++line;
      // Steps over the 13; the loop's own increment steps over the 10.
      ++i;
    }
    auto lineArea = std::make_unique<uint8_t[]>(LineAreaBytes);
    if (reflowText(text.data(), text.size(), lineArea.get()) == TextTooLong)
      ok = fail(Problem::Article, number, file,
                "the text has more than the " + std::to_string(LineAreaLines) + " lines the viewer holds");
    return ok;
  }

  // Makes the text member of one article. An article without a file name is treated as an empty
  // text and still gets a codec stream. False means that the problem has been added already.
  bool readText(const ManifestArticle& article, std::vector<uint8_t>& member) {
    std::vector<uint8_t> file, text;
    if (!article.text.empty() && !readFile(Problem::Article, article.number, article.text, file,
                                           article.stored ? StoredTextLimit : TextFileLimit,
                                           article.stored ? "a stored text member" : "an article text"))
      return false;
    if (article.stored) {
      member = std::move(file);  // whether the viewer can read it, its start-up decides
    } else {
      std::string error;
      Transliterations list;
      if (!decodeArticleText({reinterpret_cast<const char*>(file.data()), file.size()}, article.text, text, error,
                             transliterations(list))) {
        // Splits the message into place and text: "articles/03.txt:12:40: what" gives
        // "articles/03.txt:12:40" and "what". The search starts behind the file name, so a colon
        // and space inside the name do not split it too early. This relies on decodeArticleText
        // beginning its messages with the name it was given.
        size_t split = error.find(": ", article.text.size());
        return fail(Problem::Article, article.number, error.substr(0, split), error.substr(split + 2));
      }
      noteTransliterations(Problem::Article, article.number, article.text, list);
      if (!checkLines(article.number, article.text, text)) return false;
      member = codecStream(text);
      // Remembered so that checkIssueFolder can turn a line number from the viewer's check into a
      // place in this file.
      if (!article.text.empty()) image.textFiles[article.number] = article.text;
    }
    // The limit applies to the member as packed, so a longer text passes if it compresses well
    // enough.
    if (member.size() > UINT16_MAX)
      return fail(Problem::Article, article.number, article.text,
                  "the compressed text is " + std::to_string(member.size()) + " bytes (at most 65,535)");
    return true;
  }

  // The steps do not depend on one another's success: a title that is too long does not keep the
  // save name or the text from being checked.
  void readArticle(const ManifestArticle& article, ArticleRecord& record, std::vector<uint8_t>& member) {
    if (article.title) readPlainText(article.number, "title", *article.title, sizeof record.title, record.title, Blank);
    // A save name may fill the record's 20 bytes; it then has no terminating zero, and the viewer
    // does not export under it (a warning says so).
    if (article.saveName &&
        readPlainText(article.number, "save name", *article.saveName, sizeof record.saveName, record.saveName, 0)) {
      // strnlen stops at the field's size, because a name of the full 20 bytes has no zero to end
      // it.
      const std::string_view used(reinterpret_cast<const char*>(record.saveName),
                                  strnlen(reinterpret_cast<const char*>(record.saveName), sizeof record.saveName));
      // The name ends at its first zero byte, wherever the manifest goes on. A name that F2
      // refuses is kept as it is: the check of the loaded issue warns about it.
      if (article.saveName->find('\0') != std::string::npos && !saveNameProblem(used))
        fail(Problem::Article, article.number, "",
             "the save name holds U+0000, where it ends: F2 saves the article as \"" + std::string(used) + "\"",
             Problem::Warning);
    }
    // The count and the array are written together, as readers of the record walk the array by
    // this count.
    record.placementCount = uint16_t(article.placements.size());
    std::copy(article.placements.begin(), article.placements.end(), record.placements);
    readText(article, member);
  }

  // The kind is set before anything can fail. A stored picture skips the size rules below, which
  // need a decoded image.
  void readPicture(const ManifestPicture& picture, PictureMember& member) {
    auto failPicture = [&](const std::string& text) { fail(Problem::Picture, picture.number, picture.file, text); };
    member.kind = picture.kind;
    std::vector<uint8_t> file;
    if (!readFile(Problem::Picture, picture.number, picture.file, file, PictureFileLimit, "a picture file")) return;
    if (picture.stored) {
      member.bytes = std::move(file);
      return;
    }
    RgbImage decoded;
    std::string error;
    if (!loadUprightImage(file, decoded, error)) return failPicture(error);
    std::string size = std::to_string(decoded.width) + "x" + std::to_string(decoded.height);
    // A width of 320 passes; 322 leaves a remainder of 2 and is refused.
    if (decoded.width % 4 != 0)
      return failPicture("is " + size + ": the width must be a multiple of 4 (the viewer would show it sheared)");
    if (picture.number == MenuBackgroundPicture && (decoded.width != PageWidth || decoded.height != PageHeight))
      return failPicture("is " + size + ": the menu background must be 640x480");
    if (picture.kind == CompressedBmpPicture) {
      member.bytes = makeBmpMember(decoded);
    } else if (!makeJpegMember(file, decoded, picture.quality, member.bytes, error)) {
      failPicture(error);
    }
  }

  void readIssue() {
    IssueManifest manifest;
    std::vector<std::string> errors;
    if (!readManifest(folder / "issue.toml", manifest, errors)) {
      for (const std::string& error : errors) failIssue(error);
      // With errors in the manifest the reading still goes on as long as it named a font and an
      // intro, so that faults in the files are reported in the same run.
      if (manifest.font.empty() || manifest.intro.empty()) return;
    }
    readFont(manifest.font);
    readIntro(manifest);
    ArchiveImage& archive = image.archive;
    // A gap cannot be filled with a member of no bytes: the check of the archive expands the texts
    // one by one and wants a whole codec stream from each.
    const std::vector<uint8_t> emptyText = codecStream({});
    for (const ManifestArticle& article : manifest.articles) {
      // With articles 0 and 3 the list has one entry after the first; resize adds 1 and 2, and
      // push_back puts the article at index 3. The manifest's numbers must rise, since a lower one
      // would cut off texts already added.
      archive.texts.resize(article.number, emptyText);  // skipped numbers: empty texts, zero records
      std::vector<uint8_t> member;
      readArticle(article, archive.articles[article.number], member);
      // The member is added even when readArticle failed, so that list position and article number
      // stay equal.
      archive.texts.push_back(std::move(member));
    }
    const PictureMember emptyPicture{CompressedBmpPicture, emptyPictureMember()};
    for (const ManifestPicture& picture : manifest.pictures) {
      archive.pictures.resize(picture.number, emptyPicture);
      // Starts as the empty picture, which an entry without a file keeps.
      PictureMember member = emptyPicture;
      if (!picture.file.empty()) readPicture(picture, member);
      archive.pictures.push_back(std::move(member));
    }
  }
};

}  // namespace

// An empty path joined with "issue.toml" would name a file in the current folder, so it is refused
// before the manifest is looked for.
void readIssueFolder(const fs::path& folder, const FolderOptions& options, FolderImage& image, Problems& problems) {
  if (folder.empty()) {  // not the current folder
    problems.add(Problem::Error, Problem::Issue, 0, 0, "'' (an empty path): not a folder");
    return;
  }
  FolderReader{folder, options, image, problems}.readIssue();
}

}  // namespace tarnwick
