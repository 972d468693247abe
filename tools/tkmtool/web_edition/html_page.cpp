#include "web_edition/html_page.h"

#include <cstdio>

#include "display/display.h"
#include "web_edition/html_assets.h"

namespace tarnwick {

std::string htmlPage(const PageHead& head, const std::string& bodyAttributes, const std::string& body,
                     const std::string& scripts) {
  const std::string title = head.title == MagazineName ? head.title : head.title + " \u00B7 " + MagazineName;
  const std::string description = escapedHtml(head.description);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         escapedHtml(title) + "</title>\n<meta name=\"description\" content=\"" + description +
         "\">\n<meta property=\"og:type\" content=\"article\">\n<meta property=\"og:site_name\" content=\"" +
         MagazineName + "\">\n<meta property=\"og:title\" content=\"" + escapedHtml(head.title) +
         "\">\n<meta property=\"og:description\" content=\"" + description +
         "\">\n<meta property=\"og:image\" content=\"" + pictureFile(MenuBackgroundPicture) +
         "\">\n"
         "<meta property=\"og:image:width\" content=\"640\">\n<meta property=\"og:image:height\" content=\"480\">\n"
         "<meta name=\"twitter:card\" content=\"summary_large_image\">\n"
         "<link rel=\"stylesheet\" href=\"style.css\">\n<script>" +
         LookChoiceScript + "</script>\n</head>\n<body " + bodyAttributes + ">\n" + body + scripts +
         "<script src=\"edition.js\" defer></script>\n</body>\n</html>\n";
}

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
  char name[32];
  std::snprintf(name, sizeof name, "pictures/%03d.png", picture);
  return name;
}

std::string link(const std::string& href, const std::string& text, const std::string& attributes) {
  return "<a" + attributes + " href=\"" + href + "\">" + text + "</a>";
}

std::string linkBar(const std::string& links, const EditionOptions& options) {
  std::string text = "<nav class=\"bar\" aria-label=\"Pages\">" + links;
  if (options.liveViewer) text += link(LiveViewerPage, "Viewer", " class=\"viewer\"");
  text +=
      "<a class=\"look\" href=\"#\"><span class=\"to-reading\">Reading</span><span class=\"to-screen\">Screen</span>"
      "</a>";
  if (options.music) text += link(MusicFile, "\u266A Play", " id=\"play\"");
  text += "</nav>\n";
  if (options.music)
    text += "<audio id=\"music\" src=\"" + std::string(MusicFile) + "\" preload=\"none\" loop></audio>\n";
  return text;
}

}  // namespace tarnwick
