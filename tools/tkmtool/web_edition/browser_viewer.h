#pragma once
// The viewer itself in a web edition: viewer.html and viewer.js as the browser build made them,
// viewer-issue.js holding the archive with its JPEGs decoded ahead (and the music module's header,
// when the edition has music: the page plays music.ogg).
#include <filesystem>
#include <string>

#include "archive/archive_image.h"

namespace tarnwick {

// Where the browser build's viewer.html and viewer.js are: TARNWICK_BROWSER_VIEWER when set, else
// the installed viewer (share/tarnwick/browser beside the installed tkmtool's bin/), else the browser
// build made in this build's tree (browser-build/browser). Empty when none holds both.
std::filesystem::path browserViewerFolder();

// Writes the viewer's files into `folder` from `viewer`, with the issue `archive`. `modulePath` is the
// module the edition's music was rendered from, or empty; `archiveDigest` the archive's SHA-256
// (hexadecimal), which the viewer's moment links name. False with `error` naming what failed.
bool writeBrowserViewer(const std::filesystem::path& viewer, const std::filesystem::path& folder,
                        const ArchiveImage& archive, const std::string& archiveDigest, const std::string& modulePath,
                        std::string& error);

}  // namespace tarnwick
