#pragma once
// What F2 saves on an article page: the bytes the viewer's F2 writes for the article, under its
// save name as the page shows it (each byte its code page 437 character).
#include <string>
#include <vector>

#include "archive/content.h"

namespace tarnwick {

struct ArticleSave {
  std::string name;  // UTF-8
  std::vector<uint8_t> bytes;
};

// False where the viewer writes nothing: a save name it refuses, or an export too long.
bool articleSave(const Article& article, ArticleSave& save);

}  // namespace tarnwick
