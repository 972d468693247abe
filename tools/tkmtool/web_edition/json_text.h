#pragma once
// JSON text for the files of the web edition that programs read: strings quoted and escaped.
#include <string>

namespace tarnwick {

// `text` (UTF-8) as a JSON string, quotes and backslashes escaped, control characters as \uXXXX.
std::string jsonString(const std::string& text);

}  // namespace tarnwick
