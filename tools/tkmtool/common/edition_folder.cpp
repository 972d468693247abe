#include "common/edition_folder.h"

#include <cstdint>

#include "common/file_bytes.h"

namespace tarnwick {

bool writeTextFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  return writeFileBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

}  // namespace tarnwick
