// tkmtool unpack ARCHIVE DIR: writes an archive's members into a new issue folder (FORMAT.md),
// each in the form that pack turns back into exactly that member.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "archive/archive_image.h"
#include "archive/content.h"
#include "authoring/font_file.h"
#include "authoring/issue_folder.h"
#include "authoring/manifest.h"
#include "authoring/picture_members.h"
#include "authoring/text_markup.h"
#include "common/codec_bytes.h"
#include "common/file_bytes.h"
#include "process/output_file.h"
#include "subcommands.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

constexpr const char* UnpackUsage =
    "usage: tkmtool unpack ARCHIVE DIR\n"
    "Writes the members of ARCHIVE into the new or empty folder DIR as an issue\n"
    "folder: issue.toml, the article texts with their colour markup, the pictures\n"
    "upright, the font and the intro. 'tkmtool pack DIR' gives back the same members;\n"
    "a member that can't be written in an editable form is kept as it is stored.\n";

bool sameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // The sizes are compared first because std::equal takes its length from `a` alone and would read
  // past a shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The first part the viewer reads that differs between the two archives (empty when none): the
// font, the intro, each member with its kind, and the record fields of each article it loads.
std::string viewerReadDifference(const ArchiveImage& a, const ArchiveImage& b) {
  if (!sameBytes(a.font, b.font)) return "the font";
  if (!sameBytes(a.intro, b.intro)) return "the intro";
  // Equal counts must be settled before the loops, which index both archives with the same number.
  if (a.texts.size() != b.texts.size()) return "the number of texts";
  if (a.pictures.size() != b.pictures.size()) return "the number of pictures";
  for (size_t n = 0; n < a.texts.size(); ++n) {
    const ArticleRecord &x = a.articles[n], &y = b.articles[n];
    bool sameRecord =
        sameBytes(x.title, y.title) && sameBytes(x.saveName, y.saveName) && x.placementCount == y.placementCount;
    // The stored count may exceed the array, so the comparison stops at PlacementCapacity; the
    // counts themselves were compared above.
    for (int k = 0; sameRecord && k < x.placementCount && k < PlacementCapacity; ++k)
      sameRecord = x.placements[k].x == y.placements[k].x && x.placements[k].y == y.placements[k].y &&
                   x.placements[k].picture == y.placements[k].picture;
    if (!sameRecord) return "the record of article " + std::to_string(n);
    if (!sameBytes(a.texts[n], b.texts[n])) return "the text of article " + std::to_string(n);
  }
  for (size_t n = 0; n < a.pictures.size(); ++n)
    if (a.pictures[n].kind != b.pictures[n].kind || !sameBytes(a.pictures[n].bytes, b.pictures[n].bytes))
      return "picture " + std::to_string(n);
  return {};
}

bool allZero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// "pictures/007.png"; `ending` follows the number.
std::string numbered(const char* folder, int number, int digits, const std::string& ending) {
  char name[16];
  // `digits` is a minimum width: picture 7 with three digits gives "007", while 1234 keeps all
  // four.
  std::snprintf(name, sizeof name, "%0*d", digits, number);
  return std::string(folder) + "/" + name + ending;
}

// "03-welcome.txt": the article's number, then its save name (without extension) or else its
// title, in lower case letters and digits with dashes between the words.
std::string articleFileName(int number, const ArticleRecord& record, const std::string& extension) {
  constexpr size_t MostLetters = 32;
  // A save name that fills its field has no closing zero; the search then returns the end of the
  // field, and the whole field is the name.
  size_t nameLength = std::find(record.saveName, record.saveName + sizeof record.saveName, 0) - record.saveName;
  const uint8_t* dot = std::find(record.saveName, record.saveName + nameLength, '.');
  // Without a dot, `dot` is the end of the name, so the whole name counts. An empty name, or one
  // that begins with its dot, is false here and the title is used instead.
  bool named = dot > record.saveName;
  const uint8_t* from = named ? record.saveName : record.title;
  const uint8_t* to = named ? dot : record.title + sizeof record.title;
  std::string words;
  // A run of other characters becomes a single dash, with none at the front: a title of "Hello,
  // World!" gives "hello-world". The limit counts dashes as well as letters, and a dash left at
  // the end is removed below.
  for (const uint8_t* c = from; c < to && words.size() < MostLetters; ++c) {
    if (std::isalnum(*c) && *c < 128)
      words += char(std::tolower(*c));
    else if (!words.empty() && words.back() != '-')
      words += '-';
  }
  while (!words.empty() && words.back() == '-') words.pop_back();
  // The number keeps the names apart when two articles give the same words, or none at all, as in
  // "articles/03.txt".
  return numbered("articles", number, 2, (words.empty() ? "" : "-" + words) + "." + extension);
}

// Writes one archive into `folder`, which the caller sets to a scratch folder. A method that fails
// returns false with `error` set, and its caller stops there. unpackIssue must finish before
// comesBack, which reads the written files again.
struct Unpacker {
  fs::path folder;
  std::string error;

  bool write(const std::string& name, std::span<const uint8_t> bytes) {
    return writeFileBytes(folder / name, bytes, error);
  }

  // Whether pack gives back exactly `member` from the readable text.
  static bool textComesBack(std::span<const uint8_t> member, const std::vector<uint8_t>& text) {
    // Two conditions must hold: no line, the last one included, is longer than TextLineBytes, and
    // compressing the text again gives the member byte for byte. A stream that expands correctly
    // but was packed differently fails the second.
    size_t lineStart = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == 13 && text[i + 1] == 10) {
        if (i - lineStart > size_t(TextLineBytes)) return false;
        lineStart = i + 2;
      }
    return text.size() - std::min(lineStart, text.size()) <= size_t(TextLineBytes) &&
           sameBytes(codecStream(text), member);
  }

  bool unpackArticle(int number, const ArticleRecord& record, std::span<const uint8_t> member,
                     ManifestArticle& article) {
    article.number = number;
    auto title = std::span<const uint8_t>(record.title);
    if (!allZero(title)) {
      size_t length = title.size();
      while (length > 0 && title[length - 1] == ' ') --length;
      // Only spaces are cut from the end; a zero byte stops the cut and stays in the title.
      article.title = encodePlainText(title.first(length));
    }
    // All 20 bytes up to the last that is not zero, so that pack's zero padding gives them back.
    size_t nameLength = sizeof record.saveName;
    while (nameLength > 0 && record.saveName[nameLength - 1] == 0) --nameLength;
    // Bytes after an inner zero are kept: "A.TXT", a zero and "X" make seven bytes, not five.
    if (nameLength > 0) article.saveName = encodePlainText({record.saveName, nameLength});
    // The count comes from the archive, so it is capped to keep the copy inside the array.
    article.placements.assign(record.placements,
                              record.placements + std::min<int>(record.placementCount, PlacementCapacity));

    std::vector<uint8_t> text;
    bool expanded = expandMember(member, text);
    // An empty text whose stream differs from codecStream's fails this test and the next, and is
    // kept as stored bytes.
    if (expanded && text.empty() && textComesBack(member, text)) return true;  // no text file needed
    if (expanded && textComesBack(member, text)) {
      article.text = articleFileName(number, record, "txt");
      std::string readable = encodeArticleText(text);
      return write(article.text, {reinterpret_cast<const uint8_t*>(readable.data()), readable.size()});
    }
    // The fallback for a stream without its end symbol, an overlong line or a stream that
    // compresses differently: the member's raw bytes, marked as stored so that they aren't taken
    // for text.
    article.text = articleFileName(number, record, "member");
    article.stored = true;
    return write(article.text, member);
  }

  bool unpackPicture(int number, const PictureMember& member, ManifestPicture& picture) {
    picture.number = number;
    picture.kind = member.kind;
    std::vector<uint8_t> file;
    std::string extension;
    // False means that no editable file would give the member back exactly, so its raw bytes are
    // written instead.
    if (uprightFileOf(member.kind, member.bytes, file, extension)) {
      picture.file = numbered("pictures", number, 3, "." + extension);
      return write(picture.file, file);
    }
    picture.file = numbered("pictures", number, 3, ".member");
    picture.stored = true;
    return write(picture.file, member.bytes);
  }

  bool unpackIntro(std::span<const uint8_t> intro, IssueManifest& manifest) {
    std::vector<uint8_t> file;
    std::string extension;
    // The intro is a bare run of bytes with no kind beside it, so it is tried as a JPEG member.
    manifest.introStored = !uprightFileOf(JpegPicture, intro, file, extension);
    manifest.intro = manifest.introStored ? "intro.member" : "intro.jpg";
    return write(manifest.intro, manifest.introStored ? intro : std::span<const uint8_t>(file));
  }

  bool makeFolder() {
    std::error_code problem;
    fs::create_directories(folder / "articles", problem);
    // Tried only when the first folder was made, so `problem` keeps the first failure.
    if (!problem) fs::create_directories(folder / "pictures", problem);
    if (problem) error = folder.string() + ": " + problem.message();
    return !problem;
  }

  // Whether pack gives back from the folder everything the viewer reads of `archive`; if not,
  // `error` says what the folder cannot hold.
  bool comesBack(const ArchiveImage& archive) {
    FolderImage image;
    Problems problems;
    // Reads from disk what unpackIssue wrote, so this tests the files themselves and not the
    // manifest in memory.
    readIssueFolder(folder, {}, image, problems);
    // Only errors stop the unpacking, and the first one is reported; a warning still lets the
    // comparison below decide.
    for (const Problem& problem : problems.list)
      if (problem.severity == Problem::Error) {
        error = "the archive cannot be written as an issue folder: " + itemName(problem) + ": " + problem.text;
        return false;
      }
    std::string difference = viewerReadDifference(archive, image.archive);
    if (!difference.empty())
      error = "the archive cannot be written as an issue folder: " + difference + " would change";
    return difference.empty();
  }

  bool unpackIssue(const ArchiveImage& archive) {
    if (!makeFolder()) return false;
    IssueManifest manifest;
    manifest.font = "font.psf";
    if (!write(manifest.font, psf1FontFile(archive.font)) || !unpackIntro(archive.intro, manifest)) return false;

    const std::vector<uint8_t> emptyText = codecStream({});
    int textCount = int(archive.texts.size());
    for (int number = 0; number < textCount; ++number) {
      const ArticleRecord& record = archive.articles[number];
      // Takes the record as raw bytes, so one nonzero byte anywhere, even in an unused placement,
      // keeps the article listed.
      bool empty = allZero({reinterpret_cast<const uint8_t*>(&record), sizeof record}) &&
                   sameBytes(archive.texts[number], emptyText);
      // The last article is listed even when empty, as no later number would show that it is
      // missing. With five texts of which 2 and 4 are empty, 2 is skipped and 4 is listed, so the
      // count stays five.
      if (empty && number + 1 < textCount) continue;  // pack makes it again for the missing number
      ManifestArticle article;
      if (!unpackArticle(number, record, archive.texts[number], article)) return false;
      manifest.articles.push_back(std::move(article));
    }
    const std::vector<uint8_t> emptyPicture = emptyPictureMember();
    int pictureCount = int(archive.pictures.size());
    for (int number = 0; number < pictureCount; ++number) {
      const PictureMember& member = archive.pictures[number];
      ManifestPicture picture;
      picture.number = number;
      if (member.kind == CompressedBmpPicture && sameBytes(member.bytes, emptyPicture)) {
        // An empty picture in last place falls through to the list with just its number: no file
        // is written for it.
        if (number + 1 < pictureCount) continue;
      } else if (!unpackPicture(number, member, picture)) {
        return false;
      }
      manifest.pictures.push_back(std::move(picture));
    }
    // Comes last because the steps above fill in the file names and stored marks that the manifest
    // lists.
    std::string text = manifestText(manifest);
    return write("issue.toml", {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
};

}  // namespace

int runUnpack(int argc, char** argv) {
  // A status of zero or more ends the command here; a negative one means that the arguments are
  // fine and the work goes on.
  if (int status = checkArguments(argc, argv, 2, UnpackUsage); status >= 0) return status;
  ArchiveImage archive;
  std::string error;
  if (!checkInputFile(argv[0], error) || !readArchiveImage(ArchiveSource{argv[0], {}}, archive, error)) {
    std::fprintf(stderr, "tkmtool unpack: %s\n", error.c_str());
    return 1;
  }
  // The folder is made under a scratch name beside DIR and takes DIR's name only when whole, so
  // a failure leaves no partial folder.
  OutputFolder output;
  if (!openOutputFolder(argv[1], output, error)) {
    std::fprintf(stderr, "tkmtool unpack: %s\n", error.c_str());
    return 1;
  }
  Unpacker unpacker{output.scratch, {}};
  // The order matters: write everything, check that it comes back, and only then commit. The first
  // step that fails skips the rest, so a folder that fails the check is never committed.
  if (!unpacker.unpackIssue(archive) || !unpacker.comesBack(archive) || !commitOutputFolder(output, unpacker.error)) {
    // Messages made so far may carry the scratch path, which is the only folder Unpacker knows, so
    // this runs before the message is printed.
    nameTheTarget(output, unpacker.error);
    abandonOutputFolder(output);
    std::fprintf(stderr, "tkmtool unpack: %s\n", unpacker.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tarnwick
