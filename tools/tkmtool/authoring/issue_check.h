#pragma once
// Every problem of an issue, as an archive or as an issue folder. Whether the viewer starts on an
// archive is decided by the viewer's own start-up (viewer_load.h): an archive has an error exactly
// when the viewer would refuse it.
#include <string>

#include "authoring/issue_folder.h"
#include "authoring/issue_problems.h"
#include "authoring/viewer_load.h"

namespace tarnwick {

void checkArchiveFile(const std::string& path, Problems& problems);
// checkArchiveFile's work on a file that checkInputFile passed, with the viewer's verdict the
// problems come from: where the viewer starts, the issue stays loaded in its tables.
ViewerVerdict checkArchive(const std::string& path, Problems& problems);
// Reads the folder as pack does and, when pack would write the archive, tries that archive on the
// viewer's start-up; `image` is the archive to write when `problems` holds no error.
void checkIssueFolder(const std::string& folder, const FolderOptions& options, FolderImage& image, Problems& problems);

}  // namespace tarnwick
