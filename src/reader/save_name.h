#pragma once
// Which file names an article's export may write to. The name comes from the archive, so it is
// taken only when it is a plain file name in the current folder and none of the files the viewer
// itself reads or writes there: writing the article over the archive or the music module would
// break the next start.
#include <string>
#include <string_view>

namespace tarnwick {

// Null when the export may use `name`, else why not: "is not a plain file name" (empty, "." or
// "..", a folder separator, a drive colon or a control character) or "is a file the viewer uses
// itself" (the archive, the music module or a working file, in any case, as a folder that ignores
// case would take it).
const char* saveNameProblem(std::string_view name);
// Whether `name` is one of the files the viewer itself reads or writes in the current folder (the
// archive, the music module, a working file), in any case.
bool isViewerFileName(std::string_view name);
// Whether `path` is the archive or the music module of the current folder under another name (a
// link to it, or a hard link): the export must not write there either.
bool isViewerFileByIdentity(const std::string& path);

}  // namespace tarnwick
