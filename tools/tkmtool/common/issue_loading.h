#pragma once
// An archive loaded the way the viewer loads it at start-up, in this process: the viewer's own
// loading (its reads, codec, JPEG conversion and BMP reading, with its working files kept in
// memory) fills its Articles, PictureTable, Font, reader backgrounds (with the frame strips),
// ColourTable and SectionTable, so every pixel and every line is the one the viewer shows.
#include <string>
#include <vector>

#include "archive/archive.h"
#include "display/display.h"

namespace tarnwick {

// A warning of the JPEG library on a member it still decodes (the viewer prints it and goes on):
// the member, "intro" or "picture 19", and the library's words.
struct LibraryWarning {
  std::string item;
  std::string words;
  // As check and the editions word it after the member: "the JPEG library warns: WORDS".
  std::string text() const { return "the JPEG library warns: " + words; }
};

// The viewer's verdict on the archive: its failure, or the issue in the viewer's tables (replacing
// the one loaded before). `textCount` receives the number of texts (articles), `warnings` the JPEG
// library's warnings, at most one a member.
LoadFailure loadIssueLikeTheViewer(const ArchiveSource& source, int& textCount, std::vector<LibraryWarning>& warnings);
// The reader's background as start-up leaves it before drawing the frame strips into it: picture 9
// darkened, or the intro where the issue has no picture 9 (640x480 pixels).
const Rgb565* readerBackdrop();
// The viewer's line without the archive's name it starts with: the tools name the path already.
std::string withoutArchiveName(const std::string& message);
// For the editions: false with `error`, the archive's path and what the viewer stops on, when
// the viewer would not start on the archive. The library's warnings are printed once each on
// standard error as check's lines, after `command` ("tkmtool html"): "tkmtool html: PATH: warning:
// picture 19: the JPEG library warns: Corrupt JPEG data: bad Huffman code".
bool loadIssue(const std::string& archivePath, const char* command, int& textCount, std::string& error);
// What loadIssue says of a load of `archivePath` made already: the library's warnings, and false
// with `error` when it failed.
bool reportIssueLoad(const std::string& archivePath, const char* command, const LoadFailure& failure,
                     const std::vector<LibraryWarning>& warnings, std::string& error);

}  // namespace tarnwick
