#pragma once
// An article's text as the web edition's <pre> holds it: the reader's lines one under the other in
// their colours for the screen look, with marks for the reading look, which flows the lines of a
// paragraph together: a <br class="r"> where a paragraph or a kept line ends, a span.gap for a
// blank line and a span.keep around a line whose spaces carry its layout.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/content.h"

namespace tarnwick {

// Markup shown at the start of the paragraph that holds line `line`, such as a picture.
struct LineTag {
  int line;
  std::string tag;
};

// `colour` comes in as the colour carried from the article read before and leaves as this one's
// last; `tags` are placed in the order given.
std::string articleMarkup(const Article& article, uint8_t& colour, const std::vector<LineTag>& tags);

}  // namespace tarnwick
