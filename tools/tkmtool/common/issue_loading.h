#pragma once
// An archive loaded the way the viewer loads it at start-up, in this process: the viewer's own
// loading (its reads, codec, JPEG conversion and BMP reading, with its working files kept in
// memory) fills its Articles, PictureTable, Font, reader backgrounds (with the frame strips),
// ColourTable and SectionTable, so every pixel and every line is the one the viewer shows.
#include <cstdio>
#include <string>

#include "archive/archive.h"

namespace tarnwick {

// The viewer's verdict on the archive: its failure, or the issue in the viewer's tables (replacing
// the one loaded before). `textCount` receives the number of texts (articles); the JPEG library's
// warnings on a member it still decodes go to `libraryWarnings` (none when null).
LoadFailure loadIssueLikeTheViewer(const ArchiveSource& source, int& textCount, std::FILE* libraryWarnings);
// The viewer's line without the archive's name it starts with: the tools name the path already.
std::string withoutArchiveName(const std::string& message);
// For the editions: false with `error`, the archive's path and what the viewer stops on, when
// the viewer would not start on the archive. The library's warnings go to standard error, as the
// viewer's do.
bool loadIssue(const std::string& archivePath, int& textCount, std::string& error);

}  // namespace tarnwick
