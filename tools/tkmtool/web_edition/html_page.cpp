/*
 * Builds the HTML text that the pages share, as plain strings and without touching a file.
 * htmlPage joins the head, the caller's body and the scripts into one document, taking the link
 * preview's tags from preview. Titles and descriptions are escaped on the way in; bodies,
 * attributes and links are taken as finished HTML.
 */
#include "web_edition/html_page.h"

#include <cstdio>

#include "display/display.h"
#include "web_edition/html_assets.h"

namespace tarnwick {

namespace {

std::string meta(const char* attribute, const std::string& name, const std::string& content) {
  return "<meta " + std::string(attribute) + "=\"" + name + "\" content=\"" + content + "\">\n";
}

// What a link to the page shows where it is shared, with the addresses only a published edition has.
std::string preview(const PageHead& head, const EditionOptions& options) {
  const std::string description = escapedHtml(head.description);
  std::string text = meta("property", "og:type", head.file == "index.html" ? "website" : "article") +
                     meta("property", "og:site_name", MagazineName) +
                     meta("property", "og:title", escapedHtml(head.title)) +
                     meta("property", "og:description", description);
  // og:url and og:image need absolute addresses, so without a base URL the preview stays a small
  // card with no picture.
  if (options.baseUrl.empty()) return text + meta("name", "twitter:card", "summary");
  const std::string base = escapedHtml(options.baseUrl);
  // The front page is addressed by the base alone, which keeps one canonical address for it; the
  // base ends in '/', so other file names are simply appended.
  const std::string page = head.file == "index.html" ? base : base + escapedHtml(head.file);
  const std::string picture = base + PreviewPicture;
  return "<link rel=\"canonical\" href=\"" + page + "\">\n" + text + meta("property", "og:url", page) +
         meta("property", "og:image", picture) + meta("property", "og:image:width", std::to_string(PageWidth)) +
         meta("property", "og:image:height", std::to_string(PageHeight)) +
         meta("name", "twitter:card", "summary_large_image") + meta("name", "twitter:image", picture);
}

}  // namespace

std::string htmlPage(const PageHead& head, const EditionOptions& options, const std::string& bodyAttributes,
                     const std::string& body, const std::string& scripts) {
  // A page titled "Contents" becomes "Contents · Tarnwick #02"; a title that is already the
  // magazine's name isn't doubled.
  const std::string title = head.title == MagazineName ? head.title : head.title + " \u00B7 " + MagazineName;
  // LookChoiceScript stands inline in the head so that it runs before the body is parsed;
  // edition.js is deferred until the whole page is.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         escapedHtml(title) + "</title>\n" + meta("name", "description", escapedHtml(head.description)) +
         preview(head, options) + meta("name", "theme-color", ThemeColour) + "<link rel=\"icon\" href=\"" +
         std::string(IconFile) + "\">\n<link rel=\"apple-touch-icon\" href=\"" + IconFile +
         "\">\n<link rel=\"stylesheet\" href=\"style.css\">\n<script>" + LookChoiceScript +
         "</script>\n</head>\n<body " + bodyAttributes + ">\n" + body + scripts +
         "<script src=\"edition.js\" defer></script>\n</body>\n</html>\n";
}

// One pass over the text, so the ampersands it writes aren't escaped again; escaping a text twice
// would show the entities. Single quotes stay, so attribute values must stand in double quotes.
std::string escapedHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

std::string pictureFile(int picture) {
  // Picture 7 gives pictures/007.png; numbers over 999 take more digits, and 32 bytes hold any
  // int.
  char name[32];
  std::snprintf(name, sizeof name, "pictures/%03d.png", picture);
  return name;
}

// The attributes must begin with a space, since they directly follow the tag's name.
std::string link(const std::string& href, const std::string& text, const std::string& attributes) {
  return "<a" + attributes + " href=\"" + href + "\">" + text + "</a>";
}

std::string linkBar(const std::string& links, const EditionOptions& options) {
  std::string text = "<nav class=\"bar\" aria-label=\"Pages\">" + links;
  if (options.liveViewer) text += link(LiveViewerPage, "Viewer", " class=\"viewer\"");
  text +=
      "<a class=\"look\" href=\"#\" role=\"button\"><span class=\"to-reading\">Reading</span><span "
      "class=\"to-screen\">Screen</span>"
      "</a>";
  if (options.music) text += link(MusicFile, "\u266A Play", " id=\"play\" role=\"button\"");
  text += "</nav>\n";
  if (options.music)
    text += "<audio id=\"music\" src=\"" + std::string(MusicFile) + "\" preload=\"none\" loop></audio>\n";
  return text;
}

}  // namespace tarnwick
