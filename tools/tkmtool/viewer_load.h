#pragma once
// Whether the viewer starts on an archive, decided by the viewer itself: its start-up steps that
// read the issue (header, font, intro, every text and picture, the reader's strips) run in a child
// process, in a scratch folder where the archive stands as tkm02.dat. What the loaded issue would
// show badly is judged there too, from the articles and pictures exactly as the viewer holds them.
#include <string>

#include "issue_problems.h"

struct ViewerVerdict {
  bool starts = false;
  std::string failure;  // what start-up printed when it stopped (its own message), when it did
  Problems warnings;    // for an issue the viewer starts on
};

// False with `error` when the child could not be run at all.
bool runViewerLoad(const std::string& archivePath, ViewerVerdict& verdict, std::string& error);
