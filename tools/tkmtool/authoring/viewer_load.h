#pragma once
// Whether the viewer starts on an archive, decided by the viewer's own loading (issue_loading.h),
// in this process. What the loaded issue would show badly is judged too, from the articles and
// pictures exactly as the viewer holds them.
#include <vector>

#include "archive/archive.h"
#include "authoring/issue_problems.h"
#include "common/issue_loading.h"

namespace tarnwick {

// When the viewer starts, the issue stays loaded in its tables.
struct ViewerVerdict {
  LoadFailure failure;                          // start-up's, when it would stop
  int textCount = 0;                            // the texts, when it starts
  std::vector<LibraryWarning> libraryWarnings;  // the JPEG library's, as the loading met them
  Problems warnings;                            // for an issue the viewer starts on, the library's among them
};

ViewerVerdict viewerVerdict(const ArchiveSource& source);

}  // namespace tarnwick
