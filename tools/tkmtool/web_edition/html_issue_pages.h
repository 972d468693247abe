#pragma once
// The web edition's pages about the whole issue: contents.html (every article in order with its
// section), search.html with search-data.js (a search that runs from the folder alone) and
// colophon.html (the issue's facts and its originals with their SHA-256 digests: a byte-identical
// copy of the archive and of the module in original/, the text edition in text/, SHA256SUMS).
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "web_edition/html_page.h"
#include "web_edition/module_facts.h"

namespace tarnwick {

constexpr const char* ContentsPage = "contents.html";
constexpr const char* SearchPage = "search.html";
constexpr const char* ColophonPage = "colophon.html";
constexpr const char* ArchiveCopy = "original/tkm02.dat";
constexpr const char* ModuleCopy = "original/tk_theme.xm";

struct IssueArticle {
  int number;
  int section;  // -1: in no section
  std::string page, title, listTitle;
};
struct IssueIndex {
  std::vector<IssueArticle> articles;  // by number: the articles of the texts and of the sections
};
IssueIndex issueIndex(int textCount);

// A file of the edition's original/, copied byte for byte.
struct Original {
  std::string file;  // inside the edition's folder
  std::string what;
  size_t bytes;
  std::string digest;  // SHA-256, hexadecimal
};
// Copies the archive at `archivePath`, whose image `archive` is, as the viewer reads it into `folder`
// as ArchiveCopy (the one reading of its bytes, which gives its digest). False with `error` naming
// what failed.
bool copyArchive(const std::filesystem::path& folder, const std::string& archivePath, const ArchiveImage& archive,
                 Original& copy, std::string& error);

struct IssuePages {
  std::filesystem::path folder;
  const IssueIndex& index;
  const EditionOptions& options;
  const Original& archive;    // copied already
  std::string modulePath;     // empty: no music
  const ModuleFacts* module;  // null: no music
  const std::vector<std::string>& textNames;
  std::string& error;
};
bool writeIssuePages(const IssuePages& pages);

}  // namespace tarnwick
