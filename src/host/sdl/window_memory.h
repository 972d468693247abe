#pragma once
// The window's place, size and full-screen state, remembered from one run to the next in the
// user's configuration folder: $XDG_CONFIG_HOME/tarnwick/window, by default
// ~/.config/tarnwick/window. Deleting the file forgets them.
#include <cstddef>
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

// A record is four short lines; a file longer than this is no record and is not read further.
constexpr size_t WindowRecordLimit = 4096;

// The file is taken as the viewer takes tkm02.dat (platform/regular_file.h): opened without
// waiting, and anything but a regular file (a FIFO, a device, a folder) refused at once, so that
// no open or read can hold up the window or the end of the run. Nothing when the file is missing;
// a file that can't be read, is longer than WindowRecordLimit or is not a record is said in one
// line on standard error and gives nothing.
std::optional<WindowPlace> recallWindowPlace(const std::string& path);
// Written as an output file (process/output_file.h): whole, into a new file of its own beside the
// regular file it replaces, a link at `path` followed and kept; anything else under the name is
// left as it was. Its folders are made as needed; a failure is said in one line on standard error.
void rememberWindowPlace(const std::string& path, const WindowPlace& place);

}  // namespace tarnwick
