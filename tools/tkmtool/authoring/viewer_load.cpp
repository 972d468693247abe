#include "authoring/viewer_load.h"

#include "authoring/loaded_issue_warnings.h"
#include "common/issue_loading.h"

namespace tarnwick {

ViewerVerdict viewerVerdict(const ArchiveSource& source) {
  ViewerVerdict verdict;
  int textCount = 0;
  LoadFailure failure = loadIssueLikeTheViewer(source, textCount, nullptr);  // the report is the verdict
  verdict.starts = !failure.failed;
  if (verdict.starts)
    verdict.warnings = loadedIssueWarnings();
  else
    verdict.failure =
        failure.message.empty() ? "start-up ended with status " + std::to_string(failure.status) : failure.message;
  return verdict;
}

}  // namespace tarnwick
