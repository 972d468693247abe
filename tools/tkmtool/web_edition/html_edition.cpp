// tools/tkmtool/web_edition: the issue as a static web edition: its pages (html_*), their style and
// web font, the music rendered to Ogg Vorbis, and the browser build of the viewer with the archive it
// opens (browser_*). tkmtool html, below, writes it.
//
// tkmtool html ARCHIVE DIR: the issue as a static web edition that reads from the folder alone,
// drawn at the viewer's 640x480 geometry: index.html is the main menu, section-N.html the
// contents lists, article-NN.html the articles, each one long page of real text in the issue's
// font over the reader's background with its pictures where the reader places them. Beside them:
// the whole issue's contents, a search, a colophon with the originals and the text edition.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "archive/archive_image.h"
#include "archive/code_page_437.h"
#include "archive/content.h"
#include "authoring/issue_check.h"
#include "common/edition_folder.h"
#include "common/edition_text.h"
#include "common/file_bytes.h"
#include "common/issue_loading.h"
#include "common/png_files.h"
#include "display/display.h"
#include "input/moment_record.h"
#include "process/output_file.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "subcommands.h"
#include "text_edition/text_edition.h"
#include "web_edition/article_save.h"
#include "web_edition/base64.h"
#include "web_edition/browser_viewer.h"
#include "web_edition/html_article_moments.h"
#include "web_edition/html_article_text.h"
#include "web_edition/html_assets.h"
#include "web_edition/html_icons.h"
#include "web_edition/html_issue_pages.h"
#include "web_edition/html_offline.h"
#include "web_edition/html_page.h"
#include "web_edition/html_pictures.h"
#include "web_edition/html_release.h"
#include "web_edition/html_stills.h"
#include "web_edition/html_style.h"
#include "web_edition/module_facts.h"
#include "web_edition/music_render.h"
#include "web_edition/web_font.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

constexpr const char* HtmlUsage =
    "usage: tkmtool html [--music FILE.xm] [--base-url URL] ARCHIVE DIR\n"
    "Writes ARCHIVE into the new or empty folder DIR as a web edition that reads in a browser\n"
    "from the folder alone: index.html is the main menu. The music is tk_theme.xm beside\n"
    "ARCHIVE unless --music names another module; without one the pages have no play button.\n"
    "--base-url names where the edition will be published (http:// or https://): the pages then\n"
    "give their absolute addresses for links shared elsewhere (canonical, og:, twitter:).\n"
    "Served over http(s), the edition installs as an app and reads offline once visited.\n";

constexpr int MusicMaxSeconds = 15 * 60;
constexpr size_t DescriptionLength = 160;
constexpr int FloorRows = 96;  // the background's last rows, which show only its floor

// The reader's default speed (step 8, factor 2) keeps a picture 2 pixels lower against the text
// grid than its placement alone: picture row r stands on article row y + r + 1.
constexpr int PictureDrop = 1;

std::string sectionFile(int section) { return "section-" + std::to_string(section + 1) + ".html"; }

bool isLoaded(int picture) {
  return picture >= 0 && picture < PictureCapacity && GraphicsState.PictureTable[picture].pixels != nullptr &&
         GraphicsState.PictureTable[picture].width > 0 && GraphicsState.PictureTable[picture].height > 0;
}

std::string px(const char* property, int value) { return std::string(property) + ":" + std::to_string(value) + "px;"; }

// A placed or sprite picture: row 0 is hidden by the style sheet, as the viewer never draws it.
std::string pictureTag(int picture, int left, int top, const std::string& alt) {
  const Picture& p = GraphicsState.PictureTable[picture];
  return "<img class=\"picture\" src=\"" + pictureFile(picture) + "\" alt=\"" + alt + "\" width=\"" +
         std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\" style=\"" + px("--x", left) +
         px("--y", top) + "\">";
}

// The opening words of an article, for its description.
std::string opening(const Article& article) {
  std::string text;
  uint8_t colour = 0;
  for (int line = 0; line < article.lineCount && text.size() < DescriptionLength; ++line) {
    const std::string words = lineText(article, line, colour);
    if (words.empty() || words == titleText(article)) continue;
    if (!text.empty()) text += ' ';
    for (char c : words)
      if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
  }
  if (text.size() <= DescriptionLength) return text;
  size_t cut = text.rfind(' ', DescriptionLength);
  if (cut == std::string::npos)  // one long word: cut it between two characters
    for (cut = DescriptionLength; cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80;) --cut;
  return text.substr(0, cut) + "\u2026";
}

// The text edition's file saved under a name of its own, apart from the export's: KEYS.TXT gives
// KEYS-utf8.txt.
std::string textDownloadName(const std::string& name) {
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "-utf8.txt";
}

struct Edition {
  fs::path folder;
  int textCount = 0;
  EditionOptions options;
  fs::path viewer;  // the browser build's viewer, when there is one
  IssueIndex index;
  std::set<int> pictures;  // the pictures the pages show
  std::vector<std::string> textNames;
  ArchiveImage archive;                     // read once, for the copy, the browser viewer and the release
  Original archiveCopy;                     // original/tkm02.dat, with the digest of the archive
  std::array<uint8_t, 32> archiveDigest{};  // what the viewer's moment links name
  ModuleFacts module;
  std::string error;

  bool write(const std::string& name, const std::string& text) { return writeTextFile(folder / name, text, error); }

  std::string issueLinks() const {
    return link(ContentsPage, "Contents") + link(SearchPage, "Search") + link(ColophonPage, "Colophon");
  }

  std::string menuDescription() const {
    return "The main menu of " + std::string(MagazineName) + ": " + std::to_string(index.articles.size()) +
           " articles in ARTICLES, TUTORIALS, TECHNIQUES and ABOUT.";
  }

  // The menu with no section lit is the page's background; each entry holds the whole screen with
  // its own section lit, shown while the entry is chosen.
  bool writeMenu() {
    std::string body = "<main class=\"screen menu\">\n" + linkBar(issueLinks(), options) + "<h1 class=\"hidden\">" +
                       MagazineName + "</h1>\n";
    for (int s = 0; s < SectionCount; ++s) {
      const MenuZone& zone = MenuZones[s];
      body += "<a class=\"entry" + std::string(s == 0 ? " selected" : "") + "\" href=\"" + sectionFile(s) +
              "\" style=\"" + px("--x", zone.left) + px("--y", zone.top) + px("--w", zone.right - zone.left + 1) +
              px("--h", zone.bottom - zone.top + 1) + "\"><span class=\"hidden\">" + SectionNames[s] +
              "</span><img class=\"still\" src=\"" + menuStillFile(s) +
              "\" alt=\"\" width=\"640\" height=\"480\" style=\"" + px("--x", -zone.left) + px("--y", -zone.top) +
              "\"></a>\n";
    }
    body += "</main>\n";
    const PageHead head{MagazineName, menuDescription(), "index.html"};
    return write(head.file, htmlPage(head, options, "class=\"frame\" data-screen=\"menu\"", body));
  }

  bool writeList(int section) {
    std::string body = "<main class=\"screen list\">\n" + linkBar(link("index.html", "Menu") + issueLinks(), options) +
                       "<h1 class=\"hidden\">" + SectionNames[section] + "</h1>\n<ol>\n";
    std::string titles;
    bool first = true;
    for (const IssueArticle& a : index.articles) {
      if (a.section != section) continue;
      body += "<li><a" + std::string(first ? " class=\"selected\"" : "") + " href=\"" + a.page + "\">" +
              escapedHtml(a.listTitle) + "</a></li>\n";
      titles += (first ? "" : ", ") + a.title;
      first = false;
    }
    body += "</ol>\n</main>\n";
    const PageHead head{
        SectionNames[section],
        std::string(SectionNames[section]) + " in " + MagazineName + ": " + titles.substr(0, DescriptionLength),
        sectionFile(section)};
    return write(head.file,
                 htmlPage(head, options, "class=\"frame\" data-screen=\"list\" data-back=\"index.html\"", body));
  }

  // The neighbour's link, its article named for those who don't see the arrow.
  static std::string neighbour(const IssueArticle& a, const char* rel, const std::string& shown) {
    return "<a rel=\"" + std::string(rel) + "\" href=\"" + a.page + "\">" + shown +
           "<span class=\"hidden\">: " + escapedHtml(a.title) + "</span></a>";
  }

  // F2 saves what the program's F2 writes, under the article's save name; where the program
  // refuses the name or the length, it saves nothing here either.
  static std::string saveHint(const Article& article) {
    ArticleSave save;
    if (!articleSave(article, save)) return "";
    return "<a class=\"hint save\" href=\"data:application/octet-stream;base64," + base64(save.bytes) +
           "\" download=\"" + escapedHtml(save.name) + "\" style=\"" + px("--x", SaveHint.left) +
           px("--w", SaveHint.width) + "\"><span class=\"hidden\">F2 SAVE</span></a>";
  }

  std::string footer(const IssueArticle& a, const ArticleViewerLinks& viewer) const {
    std::string hints = saveHint(ContentState.Articles[a.number]);
    if (options.liveViewer && viewer.reachable)
      hints += "<a class=\"hint options\" href=\"" + viewer.options + "\" style=\"" +
               px("--x", OptionsHint.left) + px("--w", OptionsHint.width) +
               "\"><span class=\"hidden\">S OPTIONS</span></a>";
    return "<footer>" + hints + "</footer>\n";
  }

  bool writeArticle(size_t position, uint8_t& colour) {
    const IssueArticle& a = index.articles[position];
    const Article& article = ContentState.Articles[a.number];
    const std::string back = a.section >= 0 ? sectionFile(a.section) : ContentsPage;
    std::string links = link(back, a.section >= 0 ? SectionNames[a.section] : "Contents");
    if (position > 0)
      links += neighbour(index.articles[position - 1], "prev", "\u25C4<span class=\"word\"> Previous</span>");
    if (position + 1 < index.articles.size())
      links += neighbour(index.articles[position + 1], "next", "<span class=\"word\">Next </span>\u25BA");
    if (a.section >= 0) links += link(ContentsPage, "Contents");
    if (a.number < int(textNames.size()))
      links += link("text/" + textNames[a.number], "Text",
                    " class=\"text\" type=\"text/plain\" download=\"" + textDownloadName(textNames[a.number]) + "\"");

    int height = LineHeight * article.lineCount;
    std::vector<LineTag> placed;
    for (int k = 0; k < std::min<int>(article.placementCount, PlacementCapacity); ++k) {
      const Placement& p = article.placements[k];
      if (!isLoaded(p.picture)) continue;
      pictures.insert(p.picture);
      const int row = (p.y + PictureDrop) / LineHeight;
      const std::string alt = "Picture " + std::to_string(placed.size() + 1) + " of \u2018" + escapedHtml(a.title) +
                              "\u2019, at line " + std::to_string(row + 1);
      placed.push_back({row, pictureTag(p.picture, p.x, p.y + PictureDrop, alt)});
      height = std::max(height, p.y + PictureDrop + GraphicsState.PictureTable[p.picture].height);
    }
    // The viewer at this article, at each line, with its options; or, where it cannot go, the page says so.
    const ArticleViewerLinks viewer =
        options.liveViewer ? articleViewerLinks(a.number, archiveDigest) : ArticleViewerLinks{};
    const std::string note =
        options.liveViewer && !viewer.reachable ? "<p class=\"note\">" + std::string(UnreachableArticleNote) + "</p>\n" : "";
    const std::string lines = viewer.reachable ? lineLinks(viewer, article.lineCount) : "";
    std::string body = "<div class=\"page\">\n" + linkBar(links, options, viewer.article) +
                       "<header><h1 class=\"hidden\">" + escapedHtml(a.title) + "</h1></header>\n" + note +
                       "<main><article data-lines=\"" + std::to_string(article.lineCount) + "\" style=\"" +
                       px("--height", height) + "\">\n" + lines + "<pre>\n" + articleMarkup(article, colour, placed) +
                       "</pre>\n</article></main>\n" + footer(a, viewer) + "</div>\n";
    const std::string attributes = "data-screen=\"reader\" data-back=\"" + back + "\"";
    const std::string scripts =
        viewer.reachable ? "<script src=\"" + std::string(ArticleLinesFile) + "\" defer></script>\n" : "";
    return write(a.page, htmlPage({a.title, opening(article), a.page}, options, attributes, body, scripts));
  }

  // The articles of the sections in the sections' order, each text in the colour carried from the
  // one before as the reader carries it; an article in no section carries the colour of the
  // article before it by number.
  bool writeArticles() {
    std::vector<uint8_t> endColour(index.articles.size());
    uint8_t colour = 0;  // ReaderState.colour at start-up
    for (int s = 0; s < SectionCount; ++s)
      for (size_t i = 0; i < index.articles.size(); ++i)
        if (index.articles[i].section == s) {
          if (!writeArticle(i, colour)) return false;
          endColour[i] = colour;
        }
    for (size_t i = 0; i < index.articles.size(); ++i) {
      if (index.articles[i].section >= 0) continue;
      colour = i > 0 ? endColour[i - 1] : 0;
      if (!writeArticle(i, colour)) return false;
      endColour[i] = colour;
    }
    return true;
  }

  bool writeStyleSheet() {
    StylePictures shown;
    auto strip = [&](int number) {
      if (!isLoaded(number) || GraphicsState.PictureTable[number].width != PageWidth) return false;
      pictures.insert(number);
      return true;
    };
    shown.headerStrip = strip(HeaderStripPicture);
    shown.footerStrip = strip(FooterStripPicture);
    shown.pointer = isLoaded(PointerPicture);
    if (shown.pointer) pictures.insert(PointerPicture);
    const std::string font = base64(trueTypeFont({GraphicsState.Font, FontBytes}, shownCodePoint, "Tarnwick Issue"));
    return write("style.css", editionStyleSheet(font, shown));
  }


  bool writePng(const std::string& name, const std::vector<uint32_t>& rgba, int width, int height) {
    std::vector<uint8_t> png;
    return encodePngRgba(width, height, rgba.data(), png, error) && writeFileBytes(folder / name, png, error);
  }

  // Without a live viewer the footer's S hint promises what no page does: its letters go, the
  // strip's blank column before them drawn in their place.
  void withoutOptionsHint(std::vector<uint32_t>& rgba, int width, int height) const {
    if (options.liveViewer || width < OptionsHint.left + OptionsHint.width) return;
    const int blank = OptionsHint.left - 4;
    for (int row = FooterHintTop; row < height; ++row)
      for (int x = OptionsHint.left; x < OptionsHint.left + OptionsHint.width; ++x)
        rgba[size_t(row) * width + x] = rgba[size_t(row) * width + blank];
  }

  // The reader's background without its strips (the darkened picture 9, or the intro where the
  // issue has none), and below it its floor going on: the last rows mirrored, then as
  // they are, in turn, for windows up to three frames tall.
  bool writeBackground() {
    const std::vector<uint32_t> picture = widenedPicture(readerBackdrop(), PageWidth, PageHeight, false);
    std::vector<uint32_t> rgba = picture;
    auto row = [&](int y) { return picture.begin() + size_t(y) * PageWidth; };
    for (int band = 0; band < 2 * PageHeight / FloorRows; ++band)
      for (int k = 0; k < FloorRows; ++k) {
        const int y = band % 2 == 0 ? PageHeight - 1 - k : PageHeight - FloorRows + k;
        rgba.insert(rgba.end(), row(y), row(y + 1));
      }
    return writePng("clean.png", rgba, PageWidth, int(rgba.size() / PageWidth));
  }

  // The pointer and the frame strips are the keyed pictures; the keyed blits never draw a row's
  // last column either.
  bool writePictures() {
    if (!makeFolder(folder / "pictures", error)) return false;
    for (int number : pictures) {
      const Picture& p = GraphicsState.PictureTable[number];
      const bool keyed = number == PointerPicture || number == HeaderStripPicture || number == FooterStripPicture;
      std::vector<uint32_t> rgba = widenedPicture(p.pixels, p.width, p.height, keyed);
      if (keyed)
        for (int row = 0; row < p.height; ++row) rgba[size_t(row) * p.width + p.width - 1] = 0;
      if (number == FooterStripPicture) withoutOptionsHint(rgba, p.width, p.height);
      if (!writePng(pictureFile(number), rgba, p.width, p.height)) return false;
    }
    return writeBackground() && writeStills();
  }

  bool writeStills() {
    if (!makeFolder(folder / "screens", error)) return false;
    for (int s = NoSection; s < SectionCount; ++s)
      if (!writePng(menuStillFile(s), menuStill(s), PageWidth, PageHeight)) return false;
    return writePng(ListStillFile, listStill(), PageWidth, PageHeight);
  }


  // The module's facts and its rendering, where there is music.
  bool writeMusic(const std::string& modulePath, bool given) {
    std::error_code problem;
    if (!given && !fs::exists(modulePath, problem)) return true;  // no music beside the archive: no button
    std::vector<uint8_t> ogg;
    if (!checkInputFile(modulePath, error) || !renderModuleToOgg(modulePath, MusicMaxSeconds, module, ogg, error))
      return false;
    options.music = true;
    return writeFileBytes(folder / MusicFile, ogg, error);
  }

  // The archive as the viewer reads it, copied into original/ first: its digest names it in the
  // moment links as in the colophon.
  bool copyTheArchive(const std::string& archivePath) {
    if (!readArchiveImage(ArchiveSource{archivePath, {}}, archive, error) ||
        !copyArchive(folder, archivePath, archive, archiveCopy, error))
      return false;
    return !options.liveViewer ||
           (readMomentDigestHex(archiveCopy.digest, archiveDigest) && write(ArticleLinesFile, ArticleLinesScript));
  }

  bool writeAll(const std::string& archivePath, const std::string& modulePath, bool musicGiven) {
    index = issueIndex(textCount);
    if (!copyTheArchive(archivePath)) return false;
    if (!writeMusic(modulePath, musicGiven) || !writeTextEdition(folder / "text", textCount, textNames, error) ||
        !writeMenu())
      return false;
    for (int s = 0; s < SectionCount; ++s)
      if (!writeList(s)) return false;
    if (!writeArticles() || !writeStyleSheet() || !write("edition.js", HtmlScript) || !writePictures()) return false;
    const ModuleFacts* music = options.music ? &module : nullptr;
    IssuePages pages{folder, index, options, archiveCopy, options.music ? modulePath : "", music, textNames, error};
    if (!writeIssuePages(pages) ||
        !(viewer.empty() || writeBrowserViewer(viewer, folder, archive, archiveCopy.digest, pages.modulePath, error)))
      return false;
    std::vector<int> numbers;
    for (const IssueArticle& a : index.articles) numbers.push_back(a.number);
    const ReleaseSources release{folder, archive, ArchiveCopy, options.music ? ModuleCopy : "", music, numbers};
    std::vector<EditionFile> files;
    return writeAppIcons(folder, error) && writeAppManifest(folder, menuDescription(), error) &&
           writeRelease(release, files, error) && writeServiceWorker(folder, files, error);
  }
};

// The issue loaded once, by check's run of the viewer's start-up: what `tkmtool check` warns of goes
// in its lines after "tkmtool html: " on standard error (the edition shows what the viewer shows,
// warned about or not), then the loading's own report, as loadIssue gives it: the JPEG library's
// warnings, and false with `error` where the viewer would not start (check's errors say no more).
bool loadCheckedIssue(const std::string& archivePath, int& textCount, std::string& error) {
  if (!checkInputFile(archivePath, error)) return false;
  Problems problems;
  const ViewerVerdict verdict = checkArchive(archivePath, problems);
  const std::string library = LibraryWarning{}.text();
  std::erase_if(problems.list, [&](const Problem& p) {
    return p.severity != Problem::Warning || p.text.find(library) != std::string::npos;
  });
  problems.printLines(stderr, "tkmtool html: " + archivePath);
  textCount = verdict.textCount;
  return reportIssueLoad(archivePath, "tkmtool html", verdict.failure, verdict.libraryWarnings, error);
}

// A base URL the pages can put before their files: http or https, a host, no query, fragment,
// blank or quote; it gets its closing '/'.
bool publishedAddress(std::string& url) {
  const size_t scheme = url.starts_with("https://") ? 8 : url.starts_with("http://") ? 7 : 0;
  const bool plain = std::none_of(url.begin(), url.end(), [](unsigned char c) {
    return c <= ' ' || c >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '?' || c == '#' || c == '\\';
  });
  if (scheme == 0 || !plain || url.size() == scheme || url[scheme] == '/') return false;
  if (!url.ends_with('/')) url += '/';
  return true;
}

}  // namespace

int runHtml(int argc, char** argv) {
  std::string modulePath, baseUrl;
  bool musicGiven = false, baseGiven = false;
  for (; argc >= 2; argc -= 2, argv += 2) {
    if (std::strcmp(argv[0], "--music") == 0)
      modulePath = argv[1], musicGiven = true;
    else if (std::strcmp(argv[0], "--base-url") == 0)
      baseUrl = argv[1], baseGiven = true;
    else
      break;
  }
  if (int status = checkArguments(argc, argv, 2, HtmlUsage); status >= 0) return status;
  if (baseGiven && !publishedAddress(baseUrl)) {
    std::fprintf(stderr, "tkmtool html: --base-url '%s': not an absolute http:// or https:// address\n",
                 baseUrl.c_str());
    return 2;
  }

  // Written into a scratch folder that takes DIR's name only when whole.
  Edition edition;
  OutputFolder output;
  bool written = false;
  edition.viewer = browserViewerFolder();
  edition.options.liveViewer = !edition.viewer.empty();
  edition.options.baseUrl = baseUrl;
  if (edition.viewer.empty())
    std::fprintf(stderr, "tkmtool html: no browser build of the viewer (scripts/build-browser); no viewer.html\n");
  if (musicGiven && modulePath.empty()) {
    edition.error = "--music '' (an empty path): no module";
  } else {
    if (loadCheckedIssue(argv[0], edition.textCount, edition.error) &&
        openOutputFolder(argv[1], output, edition.error)) {
      modulePath = fs::absolute(musicGiven ? fs::path(modulePath) : fs::path(argv[0]).parent_path() / "tk_theme.xm");
      edition.folder = output.scratch;
      written = edition.writeAll(fs::absolute(argv[0]).string(), modulePath, musicGiven) &&
                commitOutputFolder(output, edition.error);
    }
  }
  if (!written) {
    nameTheTarget(output, edition.error);
    abandonOutputFolder(output);
    std::fprintf(stderr, "tkmtool html: %s\n", edition.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tarnwick
