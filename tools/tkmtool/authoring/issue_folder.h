#pragma once
// tools/tkmtool/authoring: making and inspecting issues. The issue folder (FORMAT.md) with its
// manifest, text markup, font and pictures is read into an archive (pack) and written back from one
// (unpack); check judges a folder or an archive by the viewer's own loading and lists its problems
// and warnings; list, compress, expand and bmp show members and files as the viewer reads them.
//
// An issue folder (FORMAT.md) read into an archive image, with every problem pack refuses
// collected rather than only the first.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "archive/archive_image.h"
#include "authoring/issue_problems.h"

namespace tarnwick {

// The most pack reads of each file of an issue folder (issue.toml: manifest.h): enough for anything the format holds,
// and a file that links to a device or grows without end is refused at its limit.
constexpr uint64_t FontFileLimit = 1 << 20;      // the font in any of its forms
constexpr uint64_t IntroFileLimit = 16 << 20;    // a 640x480 picture
constexpr uint64_t PictureFileLimit = 64 << 20;  // a 4096x4096 picture is 48 MiB as a BMP file
constexpr uint64_t TextFileLimit = 4 << 20;      // 3846 lines of 130 characters, in UTF-8 and markup
constexpr uint64_t StoredTextLimit = 65535;      // a text member as stored

struct FolderOptions {
  bool transliterate = false;  // characters outside code page 437 in their nearest form, as warnings
};

struct FolderImage {
  ArchiveImage archive;
  std::map<int, std::string> textFiles;  // article number: its text file, where it is a readable text
};

// The image of the folder's issue; errors and warnings go to `problems`. The image is whole only
// when no error was added.
void readIssueFolder(const std::filesystem::path& folder, const FolderOptions& options, FolderImage& image,
                     Problems& problems);

}  // namespace tarnwick
