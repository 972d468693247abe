#include "authoring/viewer_load.h"

#include "authoring/loaded_issue_warnings.h"
#include "common/issue_loading.h"

namespace tarnwick {

ViewerVerdict viewerVerdict(const ArchiveSource& source) {
  ViewerVerdict verdict;
  int textCount = 0;
  std::vector<LibraryWarning> libraryWarnings;
  LoadFailure failure = loadIssueLikeTheViewer(source, textCount, libraryWarnings);  // the report is the verdict
  verdict.starts = !failure.failed;
  if (verdict.starts) {
    verdict.warnings = loadedIssueWarnings();
    addLibraryWarnings(libraryWarnings, verdict.warnings);
  } else
    verdict.failure =
        failure.message.empty() ? "start-up ended with status " + std::to_string(failure.status) : failure.message;
  return verdict;
}

}  // namespace tarnwick
