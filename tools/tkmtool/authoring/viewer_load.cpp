/*
 * Runs the viewer's own loading on an archive and gathers the outcome in one verdict. Warnings are
 * collected only after a load that succeeded, because they are judged from the tables it leaves
 * filled.
 */
#include "authoring/viewer_load.h"

#include <cstdio>

#include "authoring/loaded_issue_warnings.h"
#include "common/issue_loading.h"

namespace tarnwick {

namespace {

// Each names its member as check names items: "picture 19", or "intro" in the text.
void addLibraryWarnings(const std::vector<LibraryWarning>& warnings, Problems& problems) {
  for (const LibraryWarning& warning : warnings) {
    int picture = 0;
    // "picture 19" gives number 19; an item of another form is reported against the issue, with
    // its name in the text.
    if (std::sscanf(warning.item.c_str(), "picture %d", &picture) == 1)
      problems.add(Problem::Warning, Problem::Picture, picture, 0, warning.text());
    else
      problems.add(Problem::Warning, Problem::Issue, 0, 0, warning.item + ": " + warning.text());
  }
}

}  // namespace

ViewerVerdict viewerVerdict(const ArchiveSource& source) {
  ViewerVerdict verdict;
  verdict.failure = loadIssueLikeTheViewer(source, verdict.textCount, verdict.libraryWarnings);
  if (!verdict.failure.failed) {
    verdict.warnings = loadedIssueWarnings();
    addLibraryWarnings(verdict.libraryWarnings, verdict.warnings);
  }
  return verdict;
}

}  // namespace tarnwick
