#pragma once
// An issue folder (FORMAT.md) read into an archive image, with every problem pack refuses
// collected rather than only the first.
#include <filesystem>
#include <map>
#include <string>

#include "archive/archive_image.h"
#include "issue_problems.h"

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
