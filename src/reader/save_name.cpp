/*
 * Names are judged in two stages. saveNameProblem looks only at the text, before the export opens
 * anything; isViewerFileByIdentity then asks the file system about the opened target, which
 * catches links that no comparison of names can see.
 */
#include "reader/save_name.h"

#include <filesystem>
#include <system_error>

#include "archive/archive.h"
#include "music/music.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The bytes are taken as unsigned: where char is signed, a letter from 128 up would be negative,
  // count as below 32 and be refused.
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// Folds ASCII letters only, whatever the locale; bytes from 128 up must match exactly.
char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  return true;
}

}  // namespace

bool isViewerFileName(std::string_view name) {
  if (sameIgnoringCase(name, ArchiveName) || sameIgnoringCase(name, MusicFileName)) return true;
  // Whole names are compared, so "TEMP2" is refused but "temp3" passes.
  for (const char* working : WorkingFileNames)
    if (sameIgnoringCase(name, working)) return true;
  return false;
}

bool isViewerFileByIdentity(const std::string& path) {
  for (const char* name : {ArchiveName, MusicFileName}) {
    std::error_code missing;  // a file that is not there is no other file
    if (std::filesystem::equivalent(path, name, missing)) return true;
  }
  return false;
}

const char* saveNameProblem(std::string_view name) {
  if (!isPlainFileName(name)) return "is not a plain file name";
  if (isViewerFileName(name)) return "is a file the viewer uses itself";
  return nullptr;
}

}  // namespace tarnwick
