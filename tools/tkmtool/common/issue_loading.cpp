/*
 * Runs the viewer's own loading inside a tool and leaves the result in the viewer's global tables,
 * so one issue is loaded at a time and a new load replaces it. A load first releases the earlier
 * issue, then sets up the memory blocks, reads the archive, and adopts the issue only if that
 * succeeded. The section and colour tables and the reader strips follow from the adopted issue.
 * Library warnings are gathered on the way through a callback and printed later, with the verdict,
 * by reportIssueLoad.
 */
#include "common/issue_loading.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/content.h"
#include "common/file_bytes.h"
#include "display/display.h"
#include "display/video_mode.h"
#include "process/working_files.h"
#include "reader/reader.h"
#include "shell/screens.h"

namespace tarnwick {

namespace {

// What start-up has in place before the content loads: a drawing surface, the font and the two
// background blocks. They live as long as the loaded issue.
void obtainStartupBlocks(LoadedIssue& issue) {
  // These blocks are allocated and zeroed at the first load only. Later loads get the same memory
  // with whatever the load before left in it, and pointers to it stay valid until the process
  // ends.
  static std::unique_ptr<uint8_t[]> surface(new uint8_t[SurfaceBytes]());
  static std::unique_ptr<uint8_t[]> font(new uint8_t[FontBlockBytes]());
  static std::unique_ptr<Rgb565[]> reader(new Rgb565[ScreenBufferBytes / sizeof(Rgb565)]());
  static std::unique_ptr<Rgb565[]> clean(new Rgb565[ScreenBufferBytes / sizeof(Rgb565)]());
  DisplayState = {surface.get(), surface.get(), BytesPerLine, 0};
  GraphicsState.Font = font.get();
  ReaderBandState.ReaderBackground = reader.get();
  ReaderBandState.CleanReaderBackground = clean.get();
  VideoModeState.OneMegabyteMode = false;
  issue.font = GraphicsState.Font;
  issue.readerBackground = ReaderBandState.ReaderBackground;
  issue.cleanReaderBackground = ReaderBandState.CleanReaderBackground;
}

// The callback has no parameter for a context, so the caller's list is reached through this
// pointer. It is set just around loadIssue; noteLibraryWarning must not run at any other time, as
// it doesn't test for null.
std::vector<LibraryWarning>* Warnings = nullptr;  // of the load under way

void noteLibraryWarning(const JpegReport& report, const char* words) { Warnings->push_back({report.item, words}); }

// Black until the first successful load. A failed load doesn't touch it, so it then still shows
// the issue before.
std::unique_ptr<Rgb565[]>& backdrop() {
  static std::unique_ptr<Rgb565[]> pixels(new Rgb565[PageWidth * PageHeight]());
  return pixels;
}

void emptyWorkingFiles() {
  for (const char* name : WorkingFileNames) removeWorkingFile(workingFile(name));
}

}  // namespace

// A message without the prefix, or shorter than it, comes back unchanged.
std::string withoutArchiveName(const std::string& message) {
  std::string prefix = std::string(ArchiveName) + ": ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

LoadFailure loadIssueLikeTheViewer(const ArchiveSource& source, int& textCount, std::vector<LibraryWarning>& warnings) {
  static LoadedIssue issue;  // 36 KB of tables
  releaseContent();          // what an earlier load reserved
  releaseIssue(issue);
  textCount = 0;
  if (!keepWorkingFilesInMemory()) return loadFailure("", "Cannot keep the working files in memory");
  obtainStartupBlocks(issue);
  LoadSteps steps;  // no screen to draw on, no signal to look for
  warnings.clear();
  Warnings = &warnings;
  steps.libraryWarnings = noteLibraryWarning;
  LoadFailure failure = loadIssue(source, issue, steps);
  Warnings = nullptr;
  // Done before the failure is looked at, so that a failed load leaves no working files for the
  // next one either.
  emptyWorkingFiles();
  if (failure.failed) {
    releaseIssue(issue);
    return failure;
  }
  textCount = issue.textCount;
  adoptIssue(issue);
  setSectionTable();
  initColourTable();
  // The copy has to come before drawReaderStrips, which draws into ReaderBackground; afterwards
  // the plain background could no longer be had from there.
  std::memcpy(backdrop().get(), ReaderBandState.ReaderBackground, ScreenBytes);
  drawReaderStrips();
  return {};
}

const Rgb565* readerBackdrop() { return backdrop().get(); }

bool reportIssueLoad(const std::string& archivePath, const char* command, const LoadFailure& failure,
                     const std::vector<LibraryWarning>& warnings, std::string& error) {
  // A failure without a message is told by its status number. The warnings are printed in either
  // case, since they may explain the failure.
  if (failure.failed)
    error =
        archivePath + ": the viewer stops: " +
        (failure.message.empty() ? "status " + std::to_string(failure.status) : withoutArchiveName(failure.message));
  for (const LibraryWarning& warning : warnings)
    std::fprintf(stderr, "%s: %s: warning: %s: %s\n", command, archivePath.c_str(), warning.item.c_str(),
                 warning.text().c_str());
  return !failure.failed;
}

bool loadIssue(const std::string& archivePath, const char* command, int& textCount, std::string& error) {
  // A missing or unreadable file is reported here as such and not as something the viewer stops
  // on.
  if (!checkInputFile(archivePath, error)) return false;
  std::vector<LibraryWarning> warnings;
  const LoadFailure failure = loadIssueLikeTheViewer({archivePath, {}}, textCount, warnings);
  return reportIssueLoad(archivePath, command, failure, warnings, error);
}

}  // namespace tarnwick
