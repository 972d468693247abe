#pragma once
// The frame every page of the web edition shares: the head with its title, description and link
// preview, the link bar, and the names and places the pages take from the issue's art.
#include <string>

#include "display/glyph_cells.h"
#include "shell/screens.h"

namespace tarnwick {

constexpr const char* MagazineTitle = "Tarnwick";
constexpr const char* IssueNumber = "#02";
constexpr const char* MagazineName = "Tarnwick #02";  // the title and the issue

// What the edition holds besides its pages, set by the code that writes those files.
struct EditionOptions {
  bool liveViewer = false;  // LiveViewerPage: the viewer itself, running in the browser
  bool music = false;       // music.ogg
  std::string baseUrl;      // where the edition is published, ending in '/'; empty: not said
};
constexpr const char* LiveViewerPage = "viewer.html";
constexpr const char* MusicFile = "music.ogg";
constexpr const char* IconFile = "icons/icon-192.png";

// An article's text line on its page, in pixels: a row of glyphs, as the reader draws it.
constexpr int LineHeight = GlyphRows;

// A hint of the footer strip: its columns; it stands on the strip's rows 3 to 19.
struct FooterHint {
  int left, width;
};
constexpr FooterHint OptionsHint{264, 72};  // "S OPTIONS"
constexpr FooterHint SaveHint{352, 56};     // "F2 SAVE"
constexpr int FooterHintTop = 3;

// The colours a browser shows around the edition installed as an app: its bar and its page.
constexpr const char* ThemeColour = "#201438";
constexpr const char* PageColour = "#000000";
// The picture a link to the edition shows: the menu as it opens.
constexpr const char* PreviewPicture = "screens/menu-1.png";

struct PageHead {
  std::string title;  // the page's own; the magazine's name is added
  std::string description;
  std::string file;  // the page's file in the edition's folder
};

// The whole page. `scripts` are the page's own script files, loaded before edition.js. Its
// addresses for the world (canonical, og:url, og:image, twitter:image) are absolute under the
// base URL, and left out without one.
std::string htmlPage(const PageHead& head, const EditionOptions& options, const std::string& bodyAttributes,
                     const std::string& body, const std::string& scripts = "");

// The link bar: `links`, then the live viewer (at `viewer`, none when empty), the switch of looks
// and the music's button.
std::string linkBar(const std::string& links, const EditionOptions& options, const std::string& viewer = LiveViewerPage);
// `text` with &, <, > and " escaped, for text and attribute values.
std::string escapedHtml(const std::string& text);
// pictures/NNN.png
std::string pictureFile(int picture);
std::string link(const std::string& href, const std::string& text, const std::string& attributes = "");

}  // namespace tarnwick
