#pragma once
// The moment at which an article stands open in the reader, reached the way a reader gets there:
// through the menu and the section's contents list, then scrolled so that a given line is the
// band's first, and, if asked, with the reader's options dialog open. The web edition links its
// article pages to the viewer at these moments.
#include <cstdint>

#include "input/moment_record.h"

namespace tarnwick {

struct ArticleMomentWish {
  int article = 0;
  int line = 0;          // the line wanted first in the band, from 0
  int lineCount = 0;     // the article's lines
  bool options = false;  // S pressed there: the options dialog open
};

// The input and the frame of that moment into `moment` (its digest and arguments left as they are),
// at the viewer's start values (the full band, step 8) and its 60 Hz refresh. A line the band cannot
// put first (near the end, or in a short article) gives the nearest position the reader reaches.
// False when no section of SectionTable lists the article: the program cannot open it.
bool articleMoment(const ArticleMomentWish& wish, Moment& moment);

// The band's first line at that moment.
int articleMomentFirstLine(const ArticleMomentWish& wish);

}  // namespace tarnwick
