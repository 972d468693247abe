#pragma once
// issue.toml, the manifest of an issue folder (see FORMAT.md): the font, the intro, the articles
// and the pictures in order, each naming its file relative to the folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace tarnwick {

constexpr int DefaultQuality = 90;
// The most of issue.toml that is read: 100 articles with 30 placements and 500 pictures take a
// small part of it.
constexpr uint64_t ManifestFileLimit = 1 << 20;

struct ManifestArticle {
  int number = 0;
  std::optional<std::string> title;     // absent: a title of zero bytes
  std::optional<std::string> saveName;  // absent: zero bytes
  std::string text;                     // empty: an empty text
  bool stored = false;                  // `text` holds the compressed member as it is stored
  std::vector<Placement> placements;
};

struct ManifestPicture {
  int number = 0;
  std::string file;  // empty: an empty member
  uint32_t kind = CompressedBmpPicture;
  bool stored = false;  // `file` holds the member as it is stored
  int quality = DefaultQuality;
};

struct IssueManifest {
  std::string font;
  std::string intro;
  bool introStored = false;
  int quality = DefaultQuality;
  std::vector<ManifestArticle> articles;  // numbers rising, each below TextCapacity
  std::vector<ManifestPicture> pictures;  // numbers rising, each below PictureIndexCapacity
};

// False with `errors` ("FILE:LINE: what", one for each entry that has one) on a syntax error, a
// missing or mistyped key, an unknown key, numbers out of order or out of range, or more than 30
// placements. An entry with an error is left out of `manifest`.
bool readManifest(const std::filesystem::path& file, IssueManifest& manifest, std::vector<std::string>& errors);
// The manifest as TOML text, numbers written only where they do not follow on.
std::string manifestText(const IssueManifest& manifest);

}  // namespace tarnwick
