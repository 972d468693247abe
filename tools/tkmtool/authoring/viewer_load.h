#pragma once
// Whether the viewer starts on an archive, decided by the viewer's own loading (issue_loading.h),
// in this process. What the loaded issue would show badly is judged too, from the articles and
// pictures exactly as the viewer holds them.
#include <string>

#include "archive/archive.h"
#include "authoring/issue_problems.h"

namespace tarnwick {

struct ViewerVerdict {
  bool starts = false;
  std::string failure;  // the line start-up ends on, when it would stop
  Problems warnings;    // for an issue the viewer starts on
};

ViewerVerdict viewerVerdict(const ArchiveSource& source);

}  // namespace tarnwick
