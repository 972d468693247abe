#pragma once
// The archive the browser viewer reads. The browser build has no JPEG library, so every JPEG in
// the archive arrives decoded ahead by the viewer's own conversion: a JPEG picture member becomes
// the compressed BMP member of the same pixels, and the intro holds the BMP file the conversion
// writes, which the browser build's conversion passes through. Everything else stays as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_image.h"

namespace tarnwick {

// The archive `image` (as readArchiveImage reads it: what the archive holds, whatever else the file
// carries) with its JPEGs decoded. False with `error` naming a member that does not convert.
bool browserArchive(ArchiveImage image, std::vector<uint8_t>& decoded, std::string& error);

}  // namespace tarnwick
