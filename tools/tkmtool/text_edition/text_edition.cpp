// tools/tkmtool/text_edition: the issue as UTF-8 plain text, written by tkmtool text and, beside its
// pages, by the web edition.
//
// tkmtool text ARCHIVE DIR: every article as UTF-8 plain text, and index.txt with the sections
// and their titles.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "archive/content.h"
#include "common/edition_folder.h"
#include "common/edition_text.h"
#include "common/file_bytes.h"
#include "common/issue_loading.h"
#include "process/output_file.h"
#include "shell/screens.h"
#include "subcommands.h"
#include "text_edition/text_edition.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

constexpr const char* TextUsage =
    "usage: tkmtool text ARCHIVE DIR\n"
    "Writes every article of ARCHIVE into the new or empty folder DIR as UTF-8 text (colour\n"
    "markup taken out, LF line ends), one file per article named after its save name, and\n"
    "index.txt with the sections and their titles.\n";

// The save name as a plain file name: characters other than letters, digits, '.', '-' and '_'
// become '_', and so does a leading dot. Empty when the article has none.
std::string safeName(const Article& article) {
  std::string name;
  for (int i = 0; i < 19 && article.saveName[i] != 0; ++i) {
    const unsigned char c = article.saveName[i];
    const bool plain = c < 0x80 && (std::isalnum(c) || c == '.' || c == '-' || c == '_');
    name += plain && !(name.empty() && c == '.') ? char(c) : '_';
  }
  return name;
}

std::string lowered(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name;
}

// A numbered name no other article has: article-NN.txt, or article-NN-2.txt and on when an
// article's own save name already took that.
std::string numberedName(int number, const std::set<std::string>& taken) {
  char name[48];
  std::snprintf(name, sizeof name, "article-%02d.txt", number);
  for (int repeat = 2; taken.count(lowered(name)); ++repeat)
    std::snprintf(name, sizeof name, "article-%02d-%d.txt", number, repeat);
  return name;
}

// File names for articles 0 to count - 1, all different (letter case aside, as a folder that
// ignores case would take them) before any file is written: first each safe save name that no
// earlier article took, then a numbered name for the others.
std::vector<std::string> articleFileNames(int count) {
  std::set<std::string> taken{"index.txt"};
  std::vector<std::string> names(count);
  for (int number = 0; number < count; ++number) {
    const std::string name = safeName(ContentState.Articles[number]);
    if (!name.empty() && taken.insert(lowered(name)).second) names[number] = name;
  }
  for (int number = 0; number < count; ++number) {
    if (!names[number].empty()) continue;
    names[number] = numberedName(number, taken);
    taken.insert(lowered(names[number]));
  }
  return names;
}

std::string articleText(const Article& article) {
  std::string text;
  uint8_t colour = 0;  // colour plays no part in the text
  for (int line = 0; line < article.lineCount; ++line) text += lineText(article, line, colour) + "\n";
  return text;
}

std::string indexText(const std::vector<std::string>& names) {
  std::string text;
  std::vector<bool> listed(names.size());
  for (int s = 0; s < SectionCount; ++s) {
    text += "Section " + std::to_string(s + 1) + "\n";
    for (int k = 0; k < MenuState.SectionTable[s].count; ++k) {
      const int number = MenuState.SectionTable[s].first + k;
      if (number >= int(names.size())) continue;
      listed[number] = true;
      text += "  " + names[number] + std::string(std::max<size_t>(1, 20 - names[number].size()), ' ') +
              titleText(ContentState.Articles[number]) + "\n";
    }
    text += "\n";
  }
  std::string others;
  for (size_t number = 0; number < names.size(); ++number)
    if (!listed[number]) others += "  " + names[number] + "  " + titleText(ContentState.Articles[number]) + "\n";
  if (!others.empty()) text += "In no section\n" + others;
  return text;
}

}  // namespace

bool writeTextEdition(const fs::path& folder, int textCount, std::vector<std::string>& names, std::string& error) {
  std::error_code problem;
  fs::create_directory(folder, problem);  // the html edition's text/, or the text edition's own folder
  if (problem) {
    error = folder.string() + ": " + problem.message();
    return false;
  }
  names = articleFileNames(textCount);
  for (int number = 0; number < textCount; ++number)
    if (!writeTextFile(folder / names[number], articleText(ContentState.Articles[number]), error)) return false;
  return writeTextFile(folder / "index.txt", indexText(names), error);
}

int runText(int argc, char** argv) {
  if (int status = checkArguments(argc, argv, 2, TextUsage); status >= 0) return status;
  // Written into a scratch folder that takes DIR's name only when whole.
  std::string error;
  int textCount = 0;
  OutputFolder output;
  std::vector<std::string> names;
  const bool written = loadIssue(argv[0], "tkmtool text", textCount, error) &&
                       openOutputFolder(argv[1], output, error) &&
                       writeTextEdition(output.scratch, textCount, names, error) && commitOutputFolder(output, error);
  if (!written) {
    nameTheTarget(output, error);
    abandonOutputFolder(output);
    std::fprintf(stderr, "tkmtool text: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tarnwick
