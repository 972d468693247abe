#pragma once
// release.json, the web edition's record for programs and archivists: the magazine and issue,
// every member of the archive where the archive holds it (with the size the viewer gives each
// picture), the original and the module with their digests and the module's facts, what F2
// saves on each article page, and every other file of the edition with its digest. Its form is
// described by docs/release.schema.json.
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "web_edition/module_facts.h"

namespace tarnwick {

constexpr const char* ReleaseFile = "release.json";

struct ReleaseSources {
  std::filesystem::path folder;  // the edition, every file but the record (and what comes after it) written
  const ArchiveImage& archive;
  std::string archiveCopy, moduleCopy;  // their files in the edition; moduleCopy empty: no music
  const ModuleFacts* module;            // null: no music
  std::vector<int> articles;            // the numbers of the article pages
};

// A file of the edition by its path there (with '/'), with its size and SHA-256 digest.
struct EditionFile {
  std::string file;
  size_t size;
  std::string digest;
};

// `files` gets every file of the edition, the record among them, in byte order of their paths.
// False with `error` when a file can't be read or written.
bool writeRelease(const ReleaseSources& sources, std::vector<EditionFile>& files, std::string& error);

}  // namespace tarnwick
