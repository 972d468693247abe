/*
 * Gathers what is known of the issue and turns it into the contents, search and colophon pages.
 * issueIndex lists the articles from ContentState and MenuState, copyArchive puts the archive into
 * the folder with its digest, and both results reach writeIssuePages through IssuePages. The text
 * edition must already be in the folder by then, because the colophon reads its files back to take
 * their digests. Each step that can fail returns false and the steps after it are skipped.
 */
#include "web_edition/html_issue_pages.h"

#include <cstdio>

#include "archive/archive_image.h"
#include "archive/code_page_437.h"
#include "archive/content.h"
#include "common/edition_folder.h"
#include "common/edition_text.h"
#include "common/file_bytes.h"
#include "display/display.h"
#include "web_edition/file_digest.h"
#include "web_edition/html_release.h"
#include "web_edition/json_text.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {


// An index of -1, which issueIndex gives an article outside every section, must not reach
// SectionNames; any other value is used as the index unchecked.
std::string sectionName(int section) { return section >= 0 ? SectionNames[section] : "NO SECTION"; }

// The frame shared by the three pages: the link bar, which starts with the menu, then the main
// part. `links`, `main` and `scripts` go in as finished HTML, so callers escape their own text
// first.
std::string docPage(const PageHead& head, const std::string& screen, const std::string& links, const IssuePages& pages,
                    const std::string& main, const std::string& scripts = "") {
  const std::string body = "<div class=\"doc\">\n" + linkBar(link("index.html", "Menu") + links, pages.options) +
                           "<main>\n" + main + "</main>\n</div>\n";
  return htmlPage(head, pages.options, "data-screen=\"" + screen + "\"", body, scripts);
}

// The list follows pages.index.articles, which issueIndex fills by rising number, so no sorting is
// needed here.
bool writeContents(const IssuePages& pages) {
  std::string main = "<h1>Contents of " + std::string(MagazineName) + "</h1>\n<ol class=\"issue\">\n";
  for (const IssueArticle& a : pages.index.articles)
    main += "<li><span class=\"section\">" + sectionName(a.section) + "</span> " + link(a.page, escapedHtml(a.title)) +
            "</li>\n";
  main += "</ol>\n";
  const PageHead head{"Contents", "Every article of " + std::string(MagazineName) + " in order, with its section.",
                      ContentsPage};
  const std::string links = link(SearchPage, "Search") + link(ColophonPage, "Colophon");
  return writeTextFile(pages.folder / ContentsPage, docPage(head, "contents", links, pages, main), pages.error);
}

// The data is written as a script that sets window.TarnwickIssue, not as a file to fetch: a script
// element also loads when the page is opened straight from a folder, where browsers commonly
// refuse a fetch.
bool writeSearch(const IssuePages& pages) {
  std::string data = "window.TarnwickIssue = [\n";
  for (const IssueArticle& a : pages.index.articles) {
    const Article& article = ContentState.Articles[a.number];
    std::string lines;
    // Declared inside the loop, so the lines of one article share it and the next article starts
    // from 0 again.
    uint8_t colour = 0;
    for (int n = 0; n < article.lineCount; ++n) lines += (n ? "," : "") + jsonString(lineText(article, n, colour));
    // Each article ends with a comma, the last one too. A JavaScript array literal allows that;
    // strict JSON would not, so this text can't be handed to a JSON parser as it is.
    data += "{\"page\":" + jsonString(a.page) + ",\"title\":" + jsonString(a.title) +
            ",\"section\":" + jsonString(sectionName(a.section)) + ",\"lines\":[" + lines + "]},\n";
  }
  data += "];\n";
  const std::string main =
      "<h1>Search " + std::string(MagazineName) +
      "</h1>\n<form action=\"search.html\" method=\"get\" role=\"search\">\n<label for=\"q\">Words</label> "
      "<input id=\"q\" name=\"q\" type=\"search\" required> <button type=\"submit\">Search</button>\n</form>\n"
      "<noscript><p>The search needs JavaScript; <a href=\"contents.html\">the contents</a> list every article."
      "</p></noscript>\n<p id=\"summary\" role=\"status\"></p>\n<ol id=\"results\"></ol>\n";
  const PageHead head{"Search", "Find words in every article of " + std::string(MagazineName) + ".", SearchPage};
  const std::string links = link(ContentsPage, "Contents") + link(ColophonPage, "Colophon");
  // The data goes first: if it can't be written, the page that loads it isn't written either.
  return writeTextFile(pages.folder / "search-data.js", data, pages.error) &&
         writeTextFile(pages.folder / SearchPage,
                       docPage(head, "search", links, pages, main, "<script src=\"search-data.js\"></script>\n"),
                       pages.error);
}

// Copies the first `length` bytes of `from` to `file`, byte for byte, and notes their digest.
bool copyOriginal(const fs::path& folder, const std::string& from, uint64_t length, const std::string& file,
                  const std::string& what, Original& copy, std::string& error) {
  std::error_code problem;
  fs::create_directories((folder / file).parent_path(), problem);
  // The entry is filled before the copy, with an empty digest that copyWithDigest sets while it
  // has the bytes in hand. After a failure `copy` has thus changed already and must not be used.
  copy = {file, what, size_t(length), ""};
  return copyWithDigest(from, folder / file, length, copy.digest, error);
}

// Adds a file that already stands in the edition's folder. Size and digest are taken from the
// bytes read back from there, so they describe the written file and not the text it was made from.
// On failure nothing is added.
bool noteFile(const IssuePages& pages, const std::string& file, const std::string& what,
              std::vector<Original>& originals) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(pages.folder / file, bytes, pages.error)) return false;
  originals.push_back({file, what, bytes.size(), sha256Hex(bytes)});
  return true;
}

// The colophon's list of facts. Lines and unlisted articles are summed over the index, so articles
// that only a section names count too, and a picture counts as loaded when its table entry has
// pixels.
std::string facts(const IssuePages& pages) {
  int lines = 0, unlisted = 0, loaded = 0;
  for (const IssueArticle& a : pages.index.articles)
    lines += ContentState.Articles[a.number].lineCount, unlisted += a.section < 0;
  for (int p = 0; p < PictureCapacity; ++p) loaded += GraphicsState.PictureTable[p].pixels != nullptr;
  // Names exactly four sections; a change in the number of SectionNames needs a change here.
  const std::string sections =
      std::string(SectionNames[0]) + ", " + SectionNames[1] + ", " + SectionNames[2] + " and " + SectionNames[3];
  return "<ul>\n<li>" + std::to_string(pages.index.articles.size()) + " articles of " + std::to_string(lines) +
         " lines in " + sections + (unlisted ? " (" + std::to_string(unlisted) + " in no section)" : "") +
         "</li>\n<li>" + std::to_string(loaded) + " pictures</li>\n" +
         "<li>Every file of this edition, each member of the archive and the module's facts, for programs: " +
         link(ReleaseFile, ReleaseFile) + "</li>\n<li>Made by tkmtool html, version " TARNWICK_VERSION "</li>\n</ul>\n";
}

// The module as its player reads it, and the module file itself.
std::string music(const IssuePages& pages) {
  // Without a module the whole section, heading included, is left out.
  if (!pages.module) return "";
  const ModuleFacts& m = *pages.module;
  const std::string title = shownText({reinterpret_cast<const uint8_t*>(m.title.data()), m.title.size()});
  const std::string named = title.empty() ? "" : "\u201C" + escapedHtml(title) + "\u201D, ";
  return "<h2>The music</h2>\n<p>" + link(ModuleCopy, "tk_theme.xm") + ", the module the viewer plays: " + named +
         escapedHtml(m.format) + ", " + std::to_string(m.channels) + " channels, " + std::to_string(m.patterns) +
         " patterns, " + std::to_string(m.instruments) + " instruments, " + std::to_string(m.samples) +
         " samples. The pages play it as rendered once through, " + link(MusicFile, MusicFile) + ".</p>\n";
}

// The two files an article page saves, each under its own name.
std::string saving() {
  // Fixed wording, not derived from the code that saves: a change to the record size, the line
  // ends or the file names has to be repeated here by hand.
  return "<h2>Saving an article</h2>\n<p>F2 on an article page saves what the viewer\u2019s F2 writes: the "
         "article\u2019s lines as 130-byte records (128 bytes, padded with NUL, then CR LF), under the "
         "article\u2019s own save name, such as KEYS.TXT. The page\u2019s Text link gives the text edition\u2019s "
         "file instead: the same lines as UTF-8 with LF line ends, named like KEYS-utf8.txt, from " +
         link("text/index.txt", "text/") + ".</p>\n";
}

// Collects the originals in one list (archive, module, text index, texts) and makes both the page
// and SHA256SUMS from it, so the two agree in content and order.
bool writeColophon(const IssuePages& pages) {
  std::vector<Original> originals{pages.archive};
  std::error_code problem;
  // The new entry is made in place and filled through the reference. With an empty modulePath the
  // && stops before emplace_back, so no blank entry is left in the list.
  if (!pages.modulePath.empty() &&
      !copyOriginal(pages.folder, pages.modulePath, fs::file_size(pages.modulePath, problem), ModuleCopy,
                    "the music, an XM module", originals.emplace_back(), pages.error))
    return false;
  if (!noteFile(pages, "text/index.txt", "the text edition's index", originals)) return false;
  // The position in textNames is taken as the article's number, so the names must stand in article
  // order from 0.
  for (size_t n = 0; n < pages.textNames.size(); ++n)
    if (!noteFile(pages, "text/" + pages.textNames[n], "the text of article " + std::to_string(n), originals))
      return false;

  std::string main = "<h1>Colophon</h1>\n<p>" + std::string(MagazineName) +
                     ", a disk magazine, as a web edition that reads from its folder alone.</p>\n" + facts(pages) +
                     music(pages) + saving() +
                     "<h2>The originals</h2>\n<p>Each file with its size and SHA-256 digest (all of them in "
                     "<a href=\"SHA256SUMS\">SHA256SUMS</a>, for sha256sum -c).</p>\n<ul class=\"originals\">\n";
  std::string sums;
  for (const Original& o : originals) {
    main += "<li>" + link(o.file, o.file) + " " + std::to_string(o.bytes) + " bytes, " + escapedHtml(o.what) +
            "<br><span class=\"digest\">" + o.digest + "</span></li>\n";
    // The form sha256sum reads: digest, two spaces, path. The paths are relative to the edition's
    // folder, so the check has to be run from there.
    sums += o.digest + "  " + o.file + "\n";
  }
  main += "</ul>\n";
  const PageHead head{
      "Colophon",
      "The facts of " + std::string(MagazineName) + " and its originals: the archive, the music and the text edition.",
      ColophonPage};
  const std::string links = link(ContentsPage, "Contents") + link(SearchPage, "Search");
  return writeTextFile(pages.folder / "SHA256SUMS", sums, pages.error) &&
         writeTextFile(pages.folder / ColophonPage, docPage(head, "colophon", links, pages, main), pages.error);
}

}  // namespace

// Covers every article that has a text or lies in a section's range. With 10 texts and a section
// of first 8 and count 5, the section ends at 13, so numbers 0 to 12 are listed.
IssueIndex issueIndex(int textCount) {
  int count = textCount;
  for (const Section& s : MenuState.SectionTable) count = std::max(count, int(s.first + s.count));
  // Keeps the numbers used to index ContentState.Articles below ArticleCapacity, whatever the
  // section table says.
  count = std::min(count, ArticleCapacity);
  IssueIndex index;
  for (int number = 0; number < count; ++number) {
    // A section covers first up to, but not including, first + count: first 4 and count 3 take in
    // 4, 5 and 6. Where ranges overlap the later section wins, as the loop doesn't stop at a
    // match.
    int section = -1;
    for (int s = 0; s < SectionCount; ++s)
      if (number >= MenuState.SectionTable[s].first &&
          number < MenuState.SectionTable[s].first + MenuState.SectionTable[s].count)
        section = s;
    char page[32];
    // At least two digits: 7 gives article-07.html and 12 gives article-12.html.
    std::snprintf(page, sizeof page, "article-%02d.html", number);
    const std::string title = titleText(ContentState.Articles[number]);
    index.articles.push_back(
        {number, section, page, title.empty() ? "Article " + std::to_string(number) : title, title});
  }
  return index;
}

// The archive's copy is its file up to the last byte its header and indexes name: byte for byte
// the file the viewer reads, and for every archive pack writes the whole file, so that its digest
// is the original's. Bytes after that (a tail the viewer never reads, up to any size) are left out,
// and said so in one line.
bool copyArchive(const fs::path& folder, const std::string& archivePath, const ArchiveImage& archive, Original& copy,
                 std::string& error) {
  // Only a notice: the copy goes on and can still succeed. A file of 1000 bytes with 900 used
  // reports 100 left out.
  if (archive.usedBytes < archive.fileSize)
    std::fprintf(stderr, "tkmtool html: %s: the %llu bytes after the archive's last block are left out of %s\n",
                 archivePath.c_str(), static_cast<unsigned long long>(archive.fileSize - archive.usedBytes),
                 ArchiveCopy);
  return copyOriginal(folder, archivePath, archive.usedBytes, ArchiveCopy, "the archive, as the viewer reads it", copy,
                      error);
}

// Stops at the first page that fails; pages written before it stay in the folder.
bool writeIssuePages(const IssuePages& pages) {
  return writeContents(pages) && writeSearch(pages) && writeColophon(pages);
}

}  // namespace tarnwick
