#include "web_edition/browser_viewer.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/edition_folder.h"
#include "common/file_bytes.h"
#include "web_edition/base64.h"
#include "web_edition/browser_archive.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

constexpr const char* ViewerFiles[] = {"viewer.html", "viewer.js"};

bool holdsViewer(const fs::path& folder) {
  std::error_code problem;
  for (const char* name : ViewerFiles)
    if (!fs::is_regular_file(folder / name, problem)) return false;
  return true;
}

// zlib's stream, which the page's DecompressionStream("deflate") reads back.
bool deflated(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  uLongf size = compressBound(uLong(bytes.size()));
  out.resize(size);
  if (compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) return false;
  out.resize(size);
  return true;
}


// The browser build's module player reads no more of a module than its header (the page plays
// the rendition): an XM module goes in as its header, which holds its length at offset 60.
void keepModuleHeader(std::vector<uint8_t>& module) {
  constexpr size_t HeaderSizeOffset = 60;
  static const char signature[] = "Extended Module: ";
  if (module.size() < HeaderSizeOffset + 4 || std::memcmp(module.data(), signature, sizeof signature - 1) != 0) return;
  const uint8_t* size = &module[HeaderSizeOffset];
  const uint32_t headerSize = uint32_t(size[0] | size[1] << 8 | size[2] << 16) | uint32_t(size[3]) << 24;
  if (headerSize <= module.size() - HeaderSizeOffset) module.resize(HeaderSizeOffset + headerSize);
}

// A page opened from file:// may read no file of its folder, so the issue comes as a script.
bool writeIssueScript(const fs::path& folder, const ArchiveImage& archive, const std::string& archiveDigest,
                      const std::string& modulePath, std::string& error) {
  std::vector<uint8_t> decoded, packed, module;
  if (!browserArchive(archive, decoded, error)) return false;
  if (!deflated(decoded, packed)) return error = "the browser archive could not be compressed", false;
  if (!modulePath.empty() && !readFileBytes(modulePath, module, error)) return false;
  keepModuleHeader(module);
  // The moment links name the original archive by its digest.
  std::string script = "window.tarnwickIssue = {\n  archiveSha256: \"" + archiveDigest + "\",\n  archive: \"" +
                       base64(packed) +
                       "\",\n  music: " + (module.empty() ? "false" : "true") + ",\n  module: \"" + base64(module) +
                       "\"\n};\n";
  return writeTextFile(folder / "viewer-issue.js", script, error);
}

// The installed viewer, as placed relative to the installed tkmtool (wherever its prefix went).
fs::path installedViewerFolder() {
  std::error_code problem;
  const fs::path program = fs::read_symlink("/proc/self/exe", problem);
  return problem ? fs::path() : program.parent_path() / TARNWICK_INSTALLED_VIEWER;
}

}  // namespace

fs::path browserViewerFolder() {
  if (const char* chosen = std::getenv("TARNWICK_BROWSER_VIEWER"); chosen && *chosen)
    return holdsViewer(chosen) ? fs::path(chosen) : fs::path();
  if (const fs::path installed = installedViewerFolder(); !installed.empty() && holdsViewer(installed))
    return installed.lexically_normal();
#ifdef TARNWICK_BROWSER_VIEWER_DIR
  if (holdsViewer(TARNWICK_BROWSER_VIEWER_DIR)) return TARNWICK_BROWSER_VIEWER_DIR;
#endif
  return {};
}

bool writeBrowserViewer(const fs::path& viewer, const fs::path& folder, const ArchiveImage& archive,
                        const std::string& archiveDigest, const std::string& modulePath, std::string& error) {
  std::vector<uint8_t> bytes;
  for (const char* name : ViewerFiles)
    if (!readFileBytes(viewer / name, bytes, error) || !writeFileBytes(folder / name, bytes, error)) return false;
  return writeIssueScript(folder, archive, archiveDigest, modulePath, error);
}

}  // namespace tarnwick
