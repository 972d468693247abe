#pragma once
// What an issue that the viewer has loaded will show badly, judged from the viewer's own tables
// (Articles, PictureTable, Font, ColourTable) after its start-up has filled them.
#include "authoring/issue_problems.h"

namespace tarnwick {

Problems loadedIssueWarnings();

}  // namespace tarnwick
