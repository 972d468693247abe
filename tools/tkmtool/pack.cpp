// tkmtool pack DIR ARCHIVE: builds an archive from an issue folder (FORMAT.md), checking every
// capacity of the format, and writes it whole or not at all.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "archive/archive_image.h"
#include "archive/codec.h"
#include "display/display.h"
#include "file_bytes.h"
#include "font_file.h"
#include "manifest.h"
#include "picture_members.h"
#include "reader/save_name.h"
#include "subcommands.h"
#include "text_markup.h"

namespace fs = std::filesystem;

namespace {

// Reads an issue folder's manifest and builds the font, intro, texts and pictures it names into an
// archive image in memory. Packer has a method for each kind of item; the first failure stores a
// message and passes false up the chain, so one run reports one problem. Items marked as stored go
// in with their bytes unchanged, the others are converted or compressed. runPack turns to the
// target file only after packIssue has succeeded, so a refused issue leaves the old archive in
// place.
constexpr int TitleBytes = 80;
constexpr int SaveNameCharacters = 19;
// Counted in bytes after decoding, markup included and the line end left out.
constexpr size_t TextLineCapacity = 130;
constexpr size_t TextMemberCapacity = 65535;
constexpr uint8_t Blank = 32;

constexpr const char* PackUsage =
               "usage: tkmtool pack DIR ARCHIVE\n"
               "Builds ARCHIVE from the issue folder DIR: its manifest issue.toml, the article\n"
               "texts, the pictures, the font and the intro (see tools/tkmtool/FORMAT.md).\n"
               "Every capacity of the format is checked; ARCHIVE is replaced only when the\n"
               "whole archive could be made.\n";

// One line on standard error, rewritten in place, while a pack runs at a terminal.
struct Progress {
  // Asked once, when the object is made; with standard error sent to a file or pipe no progress is
  // written.
  bool shown = isatty(STDERR_FILENO) == 1;
  void show(const char* what, int done, int total) const {
    // The carriage return goes back to the start of the line, and the blanks at the end cover what
    // a slightly longer text left there.
    if (shown) std::fprintf(stderr, "\rtkmtool pack: %s %d of %d   ", what, done, total);
  }
  void finish() const {
    if (shown) std::fprintf(stderr, "\n");
  }
};

struct Packer {
  fs::path folder;
  std::string error;

  // Returns false in every case, so a caller can write `return made || fail(...)` and the message
  // is set only on failure.
  bool fail(const std::string& item, const std::string& problem) {
    error = item + ": " + problem;
    return false;
  }
  bool readFile(const std::string& name, std::vector<uint8_t>& bytes) {
    return readFileBytes(folder / name, bytes, error);
  }

  bool packFont(const std::string& name, std::vector<uint8_t>& font) {
    std::vector<uint8_t> file;
    std::string problem;
    if (!readFile(name, file)) return false;
    return readFontBytes(file, font, problem) || fail(name, problem);
  }

  bool packIntro(const IssueManifest& manifest, std::vector<uint8_t>& intro) {
    std::vector<uint8_t> file;
    if (!readFile(manifest.intro, file)) return false;
    // A stored intro is taken before any decoding, so the size test below applies only to
    // converted ones.
    if (manifest.introStored) {
      intro = std::move(file);
      return true;
    }
    RgbImage image;
    std::string problem;
    if (!loadUprightImage(file, image, problem)) return fail("intro " + manifest.intro, problem);
    if (image.width != ScreenWidth || image.height != ScreenHeight)
      return fail("intro " + manifest.intro,
                  "is " + std::to_string(image.width) + "x" + std::to_string(image.height) + " (640x480 needed)");
    return makeJpegMember(file, image, manifest.quality, intro, problem) || fail("intro " + manifest.intro, problem);
  }

  // `out` must have room for `capacity` bytes, as the whole field is written. The length is
  // measured on the decoded text, not on the UTF-8, where one character can take several bytes.
  bool packPlainText(const std::string& item, const char* field, const std::string& utf8, size_t capacity,
                     uint8_t* out, uint8_t padding) {
    std::vector<uint8_t> text;
    std::string problem;
    if (!decodePlainText(utf8, text, problem)) return fail(item, std::string(field) + ": " + problem);
    if (text.size() > capacity)
      return fail(item, std::string(field) + " is " + std::to_string(text.size()) + " characters (at most " +
                            std::to_string(capacity) + ")");
    // Padding the whole field first and copying over it leaves no old bytes: a title of 5
    // characters is followed by 75 blanks, a save name by zeros.
    std::memset(out, padding, capacity);
    std::memcpy(out, text.data(), text.size());
    return true;
  }

  bool checkLines(const std::string& item, std::span<const uint8_t> text) {
    size_t lineStart = 0, line = 1;
    // Runs one step past the last byte, so a last line without a line end is measured too.
    for (size_t i = 0; i <= text.size(); ++i) {
      // Only the pair 13, 10 ends a line; either byte alone counts as part of it.
      bool lineEnd = i == text.size() || (text[i] == 13 && i + 1 < text.size() && text[i + 1] == 10);
      if (!lineEnd) continue;
      if (i - lineStart > TextLineCapacity)
        return fail(item, "line " + std::to_string(line) + " is " + std::to_string(i - lineStart) +
                              " bytes with its markup (at most 130)");
      // Steps over both bytes of the line end. In AB, 13, 10, CD the first line ends at 2 and the
      // next starts at 4; the extra ++i with the loop's own step moves i there as well.
      lineStart = i + 2;
      ++line;
      ++i;
    }
    return true;
  }

  bool packText(const ManifestArticle& article, const std::string& item, std::vector<uint8_t>& member) {
    std::vector<uint8_t> file, text;
    // An article without a text file goes on with no bytes and is packed as an empty text.
    if (!article.text.empty() && !readFile(article.text, file)) return false;
    if (article.stored) {
      member = std::move(file);
      // The expansion is only a test that the stream is whole: `text` is dropped and the member
      // keeps the bytes of the file.
      if (!expandBytes(member, text)) return fail(item, "the stored text is not a whole codec stream");
    } else {
      std::string problem;
      if (!decodeArticleText({reinterpret_cast<const char*>(file.data()), file.size()},
                             (folder / article.text).string(), text, problem))
        return fail(item, problem);
      if (!checkLines(item, text)) return false;
      member = compressBytes(text);
    }
    // Holds for stored and newly compressed texts alike, and measures the compressed size, not the
    // length of the text.
    if (member.size() > TextMemberCapacity)
      return fail(item, "the compressed text is " + std::to_string(member.size()) + " bytes (at most 65,535)");
    return true;
  }

  bool packArticle(const ManifestArticle& article, ArticleRecord& record, std::vector<uint8_t>& member) {
    std::string item = "article " + std::to_string(article.number);
    if (!article.text.empty()) item += " (" + article.text + ")";
    if (article.title && !packPlainText(item, "title", *article.title, TitleBytes, record.title, Blank))
      return false;
    if (article.saveName &&
        !packPlainText(item, "save name", *article.saveName, SaveNameCharacters, record.saveName, 0))
      return false;
    const char* name = reinterpret_cast<const char*>(record.saveName);
    // The name is tested as packed, after decoding. strnlen stops at the zero padding or, failing
    // that, at the end of the field.
    if (article.saveName)
      if (const char* problem = saveNameProblem({name, strnlen(name, sizeof record.saveName)}))
        return fail(item, "save name \"" + *article.saveName + "\" " + problem);
    record.placementCount = uint16_t(article.placements.size());
    std::copy(article.placements.begin(), article.placements.end(), record.placements);
    return packText(article, item, member);
  }

  bool packPicture(const ManifestPicture& picture, PictureMember& member) {
    std::string item = "picture " + std::to_string(picture.number) + " (" + picture.file + ")";
    // Set before the stored branch returns, since a stored picture needs its kind too.
    member.kind = picture.kind;
    std::vector<uint8_t> file;
    if (!readFile(picture.file, file)) return false;
    if (picture.stored) {
      member.bytes = std::move(file);
      return true;
    }
    RgbImage image;
    std::string problem;
    if (!loadUprightImage(file, image, problem)) return fail(item, problem);
    std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    // 640 passes and 638 is refused, as it leaves 2 over. Stored pictures have returned before
    // this test.
    if (image.width % 4 != 0)
      return fail(item, "is " + size + ": the width must be a multiple of 4 (the viewer would show it sheared)");
    if (picture.number == MenuBackgroundPicture && (image.width != ScreenWidth || image.height != ScreenHeight))
      return fail(item, "is " + size + ": the menu background must be 640x480");
    if (picture.kind == CompressedBmpPicture) {
      member.bytes = makeBmpMember(image);
      return true;
    }
    return makeJpegMember(file, image, picture.quality, member.bytes, problem) || fail(item, problem);
  }

  bool packIssue(ArchiveImage& archive) {
    IssueManifest manifest;
    if (!readManifest(folder / "issue.toml", manifest, error)) return false;
    if (!packFont(manifest.font, archive.font) || !packIntro(manifest, archive.intro)) return false;
    Progress progress;
    // The highest number plus one, not the number of entries: articles 0 and 3 give 4, because the
    // gap between them is filled.
    int textCount = manifest.articles.empty() ? 0 : manifest.articles.back().number + 1;
    const std::vector<uint8_t> emptyText = compressBytes({});
    for (const ManifestArticle& article : manifest.articles) {
      // Relies on ascending numbers. After article 0, article 3 grows the list to 3 with empty
      // texts for 1 and 2, and push_back then lands on index 3; a lower number coming later would
      // cut off texts already packed.
      archive.texts.resize(article.number, emptyText);  // skipped numbers: empty texts, zero records
      std::vector<uint8_t> member;
      if (!packArticle(article, archive.articles[article.number], member)) return false;
      archive.texts.push_back(std::move(member));
      progress.show("text", article.number + 1, textCount);
    }
    int pictureCount = manifest.pictures.empty() ? 0 : manifest.pictures.back().number + 1;
    const PictureMember emptyPicture{CompressedBmpPicture, emptyPictureMember()};
    for (const ManifestPicture& picture : manifest.pictures) {
      archive.pictures.resize(picture.number, emptyPicture);
      // An entry without a file keeps this empty picture, just like a skipped number.
      PictureMember member = emptyPicture;
      if (!picture.file.empty() && !packPicture(picture, member)) return false;
      archive.pictures.push_back(std::move(member));
      progress.show("picture", picture.number + 1, pictureCount);
    }
    progress.finish();
    return true;
  }
};

}  // namespace

int runPack(int argc, char** argv) {
  if (int status = checkArguments(argc, argv, 2, PackUsage); status >= 0) return status;
  Packer packer{argv[0], {}};
  ArchiveImage archive;
  if (!packer.packIssue(archive)) {
    std::fprintf(stderr, "tkmtool pack: %s\n", packer.error.c_str());
    return 1;
  }
  // The whole archive is put together in memory before the target is replaced.
  std::vector<uint8_t> bytes = writeArchive(archive);
  std::string error;
  if (!replaceFileAtomically(argv[1], bytes, error)) {
    std::fprintf(stderr, "tkmtool pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
