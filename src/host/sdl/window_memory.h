#pragma once
// The window's place, size and full-screen state, remembered from one run to the next in the
// user's configuration folder: $XDG_CONFIG_HOME/tarnwick/window, by default
// ~/.config/tarnwick/window. Deleting the file forgets them.
#include <optional>
#include <string>

namespace tarnwick {

struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;  // the window as it is when not covering the display
  bool fullscreen = false;
};

// The file's path, from XDG_CONFIG_HOME or else HOME (`getenv` stands in for the environment);
// empty when neither names an absolute folder.
std::string windowMemoryPath(const char* (*getenv)(const char* name));

// The file's text, and back; a text that is not one whole record gives nothing.
std::string formatWindowPlace(const WindowPlace& place);
std::optional<WindowPlace> parseWindowPlace(const std::string& text);

// Nothing when the file is missing; a file that can't be read or is not a record is said in one
// line on standard error and gives nothing.
std::optional<WindowPlace> recallWindowPlace(const std::string& path);
// Written whole beside the file and then renamed over it, its folders made as needed; a failure
// is said in one line on standard error.
void rememberWindowPlace(const std::string& path, const WindowPlace& place);

}  // namespace tarnwick
