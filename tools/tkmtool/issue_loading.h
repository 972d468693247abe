#pragma once
// An archive loaded the way the viewer loads it at start-up, for the editions: the viewer's own
// reads, codec, JPEG conversion and BMP reading fill its Articles, PictureTable, reader
// backgrounds (with the frame strips), ColourTable and SectionTable, so every pixel and every
// line is the one the viewer shows.
#include <string>

// False with `error` when the archive is no whole archive. A member the viewer can't load ends
// the program with the viewer's own message and status.
// A load replaces the issue loaded before. `textCount` receives the number of texts (articles) the archive holds.
bool loadIssue(const std::string& archivePath, int& textCount, std::string& error);
