/*
 * Collects the problems of an archive or an issue folder in one list, with the viewer's own
 * start-up as the judge. Both ways meet in tryOnViewer: checkArchive reads an archive from its
 * path, while checkIssueFolder first builds the archive in memory from the folder's files. When
 * start-up fails, diagnose decodes the members again to find the items at fault, and the viewer's
 * message stands in if that finds nothing. When it succeeds, the verdict's warnings and the key
 * colour check follow. Problems are appended, so earlier entries of the caller's list stay.
 */
#include "authoring/issue_check.h"

#include <memory>
#include <stdexcept>

#include "archive/content.h"
#include "authoring/picture_members.h"
#include "authoring/viewer_load.h"
#include "common/codec_bytes.h"
#include "common/file_bytes.h"
#include "common/issue_loading.h"
#include "common/jpeg_memory.h"
#include "display/display.h"

namespace tarnwick {

namespace {

// Keyed pictures lose their key colour to a lossy member.
void checkKeyedPictures(const ArchiveImage& archive, Problems& problems) {
  struct Keyed {
    int picture;
    const char* role;
  };
  constexpr Keyed keyed[] = {{PointerPicture, "the mouse pointer"},
                             {FooterStripPicture, "the reader's footer strip"},
                             {HeaderStripPicture, "the reader's header strip"}};
  // The size test comes first because it guards the index: an archive may hold fewer pictures than
  // these roles need. An empty member has no pixels to lose its key colour, so it is passed over.
  for (const Keyed& k : keyed)
    if (size_t(k.picture) < archive.pictures.size() && archive.pictures[k.picture].kind == JpegPicture &&
        !archive.pictures[k.picture].bytes.empty())
      problems.add(Problem::Warning, Problem::Picture, k.picture, 0,
                   std::string("(") + k.role +
                       ") is a lossy JPEG member: its pure green key colour (0, 255, 0) "
                       "does not stay exact, so pixels meant to be transparent show; store it as \"bmp\"");
}

// Which items stop the viewer's start-up, decoded one by one so that every damaged item is named.
void diagnose(const ArchiveImage& archive, Problems& problems) {
  RgbImage decoded;
  std::string error;
  if (!decodeJpeg(archive.intro, decoded, error))
    problems.add(Problem::Error, Problem::Issue, 0, 0, "the intro: " + error);
  // One line area on the heap serves the texts in turn; reflowText overwrites it, and only its
  // return value matters here.
  auto lineArea = std::make_unique<uint8_t[]>(LineAreaBytes);
  for (size_t text = 0; text < archive.texts.size(); ++text) {
    std::vector<uint8_t> bytes;
    if (!expandMember(archive.texts[text], bytes))
      problems.add(Problem::Error, Problem::Article, int(text), 0,
                   "its text is not a whole codec stream (the viewer stops with UNEXPECTED END OF FILE)");
    else if (reflowText(bytes.data(), bytes.size(), lineArea.get()) == TextTooLong)
      problems.add(Problem::Error, Problem::Article, int(text), 0,
                   "its text has more than the " + std::to_string(LineAreaLines) + " lines the viewer holds");
  }
  for (size_t picture = 0; picture < archive.pictures.size(); ++picture) {
    const PictureMember& member = archive.pictures[picture];
    std::vector<uint8_t> bmp;
    // The kind picks the decoder. For a compressed BMP the conditions run in order: expandMember
    // fills bmp, and its size is looked at only after the stream proved whole.
    if (member.kind == JpegPicture) {
      if (!decodeJpeg(member.bytes, decoded, error))
        problems.add(Problem::Error, Problem::Picture, int(picture), 0, "a damaged JPEG member: " + error);
    } else if (!expandMember(member.bytes, bmp)) {
      problems.add(Problem::Error, Problem::Picture, int(picture), 0,
                   "its member is not a whole codec stream (the viewer stops with UNEXPECTED END OF FILE)");
    } else if (bmp.size() < BmpHeaderBytes) {
      problems.add(Problem::Error, Problem::Picture, int(picture), 0,
                   "its member expands to " + std::to_string(bmp.size()) + " bytes, less than a BMP header");
    }
  }
}

// The verdict of the viewer's start-up on the archive `source` (whose image `archive` is, when it
// could be read), and its problems.
ViewerVerdict tryOnViewer(const ArchiveSource& source, const ArchiveImage* archive, const std::string& readError,
                          Problems& problems) {
  ViewerVerdict verdict = viewerVerdict(source);
  // A start-up that succeeds ends the matter: even when readArchiveImage failed, its error is not
  // reported, because the viewer's verdict decides.
  if (!verdict.failure.failed) {
    problems.list.insert(problems.list.end(), verdict.warnings.list.begin(), verdict.warnings.list.end());
    if (archive) checkKeyedPictures(*archive, problems);
    return verdict;
  }
  // Remembers the length of the list, so that the test below can tell whether diagnose named
  // anything. Without it, a failure that lies in no single member would leave the list without an
  // error.
  size_t before = problems.list.size();
  if (!archive)
    problems.add(Problem::Error, Problem::Issue, 0, 0, readError);
  else
    diagnose(*archive, problems);
  const std::string& line = verdict.failure.message;
  if (problems.list.size() == before)
    problems.add(
        Problem::Error, Problem::Issue, 0, 0,
        "the viewer stops: " + (line.empty() ? "start-up ended with status " + std::to_string(verdict.failure.status)
                                             : withoutArchiveName(line)));
  return verdict;
}

}  // namespace

void checkArchiveFile(const std::string& path, Problems& problems) {
  std::string error;
  if (!checkInputFile(path, error)) {
    if (error.starts_with(path + ": ")) error.erase(0, path.size() + 2);  // the report names the path already
    problems.add(Problem::Error, Problem::Issue, 0, 0, error);
    return;
  }
  checkArchive(path, problems);
}

// The archive is read a second time, apart from the viewer, to have members that can be examined
// one by one. If that reading fails, a null image and the reason go on to tryOnViewer.
ViewerVerdict checkArchive(const std::string& path, Problems& problems) {
  const ArchiveSource source{path, {}};
  ArchiveImage archive;
  std::string error;
  bool readable = readArchiveImage(source, archive, error);
  return tryOnViewer(source, readable ? &archive : nullptr, error, problems);
}

void checkIssueFolder(const std::string& folder, const FolderOptions& options, FolderImage& image, Problems& problems) {
  readIssueFolder(folder, options, image, problems);
  // Any error in the list stops here, including one the caller had put there before. The image may
  // then have gaps, and trying it would report faults that follow from the first ones.
  if (problems.count(Problem::Error) > 0) return;
  std::vector<uint8_t> bytes;
  try {
    bytes = writeArchive(image.archive);
  } catch (const std::length_error& problem) {
    problems.add(Problem::Error, Problem::Issue, 0, 0, problem.what());
    return;
  }
  // A separate list keeps the start-up's problems apart from those of readIssueFolder, whose
  // places are already set.
  Problems found;
  tryOnViewer(ArchiveSource{"", bytes}, &image.archive, "", found);
  // Text lines come from the article's file line for line (pack keeps every line whole).
  for (Problem& problem : found.list) {
    auto file = image.textFiles.find(problem.number);
    if (problem.item == Problem::Article && file != image.textFiles.end() && problem.line > 0) {
      problem.where = file->second + ":" + std::to_string(problem.line);
      problem.line = 0;
    }
    problems.list.push_back(std::move(problem));
  }
}

}  // namespace tarnwick
