/*
 * Turns one loaded article into the moment links and markup that lead from its page into the live
 * viewer. articleViewerLinks first probes whether the article can be opened, then viewerAt encodes
 * one moment per wish into a link. lineLinks writes those links into the gutter as data-viewer
 * attributes, and ArticleLinesScript reads them back in the browser. The three share one numbering
 * rule: links.lines counts from 0, while the page's #line=N counts from 1.
 */
#include "web_edition/html_article_moments.h"

#include "archive/content.h"
#include "shell/article_moment.h"
#include "web_edition/html_page.h"
#include "web_edition/moment_link.h"

namespace tarnwick {

namespace {

// What articleMoment returns is not looked at here, so the caller must first have had true from it
// for this article. The digest in the moment ties the link to one archive.
std::string viewerAt(const ArticleMomentWish& wish, const std::array<uint8_t, 32>& digest) {
  Moment moment;
  moment.archiveSha256 = digest;
  articleMoment(wish, moment);
  return std::string(LiveViewerPage) + "#moment=" + momentLinkValue(moment);
}

}  // namespace

// number indexes ContentState.Articles with no range check, so it must be that of a loaded
// article.
ArticleViewerLinks articleViewerLinks(int number, const std::array<uint8_t, 32>& digest) {
  ArticleViewerLinks links;
  ArticleMomentWish wish{.article = number, .line = 0, .lineCount = ContentState.Articles[number].lineCount};
  Moment probe;
  // The probe moment is thrown away; only the verdict counts. On false the caller gets empty
  // strings and no lines, with reachable still false.
  links.reachable = articleMoment(wish, probe);
  if (!links.reachable) return links;
  links.article = viewerAt(wish, digest);
  links.lines.push_back(links.article);
  for (wish.line = 1; wish.line < wish.lineCount && articleMomentFirstLine(wish) == wish.line; ++wish.line)
    links.lines.push_back(viewerAt(wish, digest));
  // The loop leaves wish.line where it stopped; without this reset the options link would open
  // there and not at the article's start.
  wish.line = 0;
  wish.options = true;
  links.options = viewerAt(wish, digest);
  return links;
}

// lineCount may be larger than links.lines: each line still gets its anchor, so that #line=N has a
// target throughout the article.
std::string lineLinks(const ArticleViewerLinks& links, int lineCount) {
  std::string gutter = "<nav class=\"lines\" aria-label=\"Lines\">";
  for (int line = 0; line < lineCount; ++line) {
    const std::string n = std::to_string(line + 1);
    // The anchor is placed by its index but named from 1: index 2 gets id line=3 and stands 2 *
    // LineHeight pixels down.
    gutter +=
        "<a id=\"line=" + n + "\" href=\"#line=" + n + "\" style=\"top:" + std::to_string(LineHeight * line) + "px\"";
    // Lines past the last link carry no data-viewer, which is the sign for the script to step back
    // to an earlier line.
    if (line < int(links.lines.size())) gutter += " data-viewer=\"" + links.lines[line] + "\"";
    gutter += "><span class=\"hidden\">line " + n + "</span></a>";
  }
  return gutter + "</nav>\n";
}

// The first href is kept in start, because follow overwrites the attribute and needs it again when
// the hash names no line. With 40 lines and links on the first 18, #line=50 is cut to 40, so k is
// 39 and steps down to 17, the last linked line; #line=0 gives k = -1 and so start. The step back
// ends at index 0 without testing it, so the first gutter line must have a link. HtmlScript reads
// viewer.href at the key press, so its S and F3 keys follow the line too.
const char* const ArticleLinesScript =
    R"(// An article page's lines: the gutter links each line (#line=N), and at #line=N the page's viewer
// link opens the viewer with that line first in its band, or as near as the band goes.
"use strict";
(function () {
  const viewer = document.querySelector("a.viewer");
  const lines = Array.from(document.querySelectorAll(".lines a"));
  if (!viewer || !lines.length) return;
  const start = viewer.getAttribute("href");
  function follow() {
    const asked = /^#line=(\d+)$/.exec(location.hash);
    let k = asked ? Math.min(Number(asked[1]), lines.length) - 1 : -1;
    while (k > 0 && !lines[k].dataset.viewer) --k;
    viewer.setAttribute("href", k >= 0 ? lines[k].dataset.viewer : start);
  }
  window.addEventListener("hashchange", follow);
  follow();
})();
)";

}  // namespace tarnwick
