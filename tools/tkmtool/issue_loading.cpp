#include "issue_loading.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_image.h"
#include "archive/content.h"
#include "display/display.h"
#include "display/video_mode.h"
#include "file_bytes.h"
#include "process/working_files.h"
#include "reader/reader.h"
#include "shell/screens.h"

namespace fs = std::filesystem;

namespace {

// The viewer opens its archive by its fixed name in the current folder: the loading runs in the
// private working folder, where that name leads to the archive given.
struct ArchiveInWorkingFolder {
  fs::path previous;
  bool entered = false;

  bool enter(const std::string& archivePath, std::string& error) {
    std::error_code problem;
    const fs::path archive = fs::absolute(archivePath, problem);
    previous = fs::current_path(problem);
    if (problem || !makeWorkingDirectory()) {
      error = "cannot make a working folder";
      return false;
    }
    const fs::path folder = fs::path(workingFile(ArchiveName)).parent_path();
    fs::create_symlink(archive, folder / ArchiveName, problem);
    if (!problem) fs::current_path(folder, problem);
    if (problem) {
      error = "cannot prepare the working folder: " + problem.message();
      removeWorkingDirectory();
      return false;
    }
    entered = true;
    return true;
  }

  ~ArchiveInWorkingFolder() {
    if (!entered) return;
    std::error_code problem;
    fs::current_path(previous, problem);
    removeWorkingDirectory();
  }
};

// What start-up has in place before the content loads: a drawing surface for the progress lines,
// the font and the two background blocks. They live as long as the loaded issue.
void obtainStartupBlocks() {
  static std::unique_ptr<uint8_t[]> surface(new uint8_t[SurfaceBytes]());
  static std::unique_ptr<uint8_t[]> font(new uint8_t[FontBlockBytes]());
  static std::unique_ptr<Rgb565[]> reader(new Rgb565[ScreenBufferBytes / sizeof(Rgb565)]());
  static std::unique_ptr<Rgb565[]> clean(new Rgb565[ScreenBufferBytes / sizeof(Rgb565)]());
  DisplayState = {surface.get(), surface.get(), BytesPerLine, 0};
  Font = font.get();
  ReaderBackground = reader.get();
  CleanReaderBackground = clean.get();
  OneMegabyteMode = false;
}

}  // namespace

bool loadIssue(const std::string& archivePath, int& textCount, std::string& error) {
  // The checked reading first, so that a damaged archive gets a message naming the block.
  std::vector<uint8_t> bytes;
  ArchiveImage image;
  if (!readFileBytes(archivePath, bytes, error) || !readArchiveImage(bytes, image, error)) return false;

  textCount = int(image.texts.size());
  ArchiveInWorkingFolder working;
  if (!working.enter(archivePath, error)) return false;
  releaseContent();  // what an earlier load reserved
  obtainStartupBlocks();
  readArchiveHeader();
  readFont(Font);
  setSectionTable();
  loadContent();
  initColourTable();
  drawReaderStrips();
  return true;
}
