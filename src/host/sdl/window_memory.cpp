/*
 * Keeps the window's place between runs as a small text record. windowMemoryPath picks the file,
 * rememberWindowPlace writes the text formatWindowPlace makes, and recallWindowPlace reads it back
 * through parseWindowPlace. An empty path turns both reading and writing off. A failure costs no
 * more than the remembered place: recalling then gives nothing, and remembering returns after its
 * message.
 */
#include "host/sdl/window_memory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/regular_file.h"
#include "process/output_file.h"

namespace tarnwick {

namespace {

constexpr int Largest = 1 << 15;  // beyond any display: a larger number is not a window's

bool absoluteFolder(const char* path) { return path != nullptr && path[0] == '/'; }

// The lower bound is included and Largest is not: a position runs from -32768 to 32767, a size
// from 1 to 32767.
bool inRange(int value, int low) { return value >= low && value < Largest; }

}  // namespace

std::string windowMemoryPath(const char* (*getenv)(const char* name)) {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
  if (const char* config = getenv("XDG_CONFIG_HOME"); absoluteFolder(config))
    return std::string(config) + "/tarnwick/window";
  // Reached when XDG_CONFIG_HOME is unset, empty or relative.
  if (const char* home = getenv("HOME"); absoluteFolder(home)) return std::string(home) + "/.config/tarnwick/window";
  return "";
}

std::string formatWindowPlace(const WindowPlace& place) {
  std::ostringstream text;
  // parseWindowPlace skips this line for its leading #; the three names below must match the ones
  // it looks for.
  text << "# The Tarnwick window as it was when the viewer last ended; delete this file to forget it.\n"
       << "position " << place.x << ' ' << place.y << '\n'
       << "size " << place.width << ' ' << place.height << '\n'
       << "fullscreen " << (place.fullscreen ? 1 : 0) << '\n';
  return text.str();
}

std::optional<WindowPlace> parseWindowPlace(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  WindowPlace place;
  bool position = false, size = false, fullscreen = false;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, rest;
    int first = 0, second = 0;
    words >> name >> first;
    // The failing read of rest shows that the line ends after its numbers. A missing, overflowing
    // or surplus word makes the line fall through to the last else, which rejects the whole text.
    if (name == "position" && words >> second && !(words >> rest)) {
      // Assigned rather than accumulated: if a line is repeated, the last one decides both the
      // values and whether they count.
      position = inRange(first, -Largest) && inRange(second, -Largest);
      place.x = first, place.y = second;
    } else if (name == "size" && words >> second && !(words >> rest)) {
      size = inRange(first, 1) && inRange(second, 1);
      place.width = first, place.height = second;
    } else if (name == "fullscreen" && !words.fail() && !(words >> rest) && (first == 0 || first == 1)) {
      fullscreen = true;
      place.fullscreen = first == 1;
    } else {
      return std::nullopt;
    }
  }
  // An out-of-range number ends here as well, since it leaves its flag false.
  if (!position || !size || !fullscreen) return std::nullopt;
  return place;
}

std::optional<WindowPlace> recallWindowPlace(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string text, reason;
  std::optional<WindowPlace> place;
  switch (readRegularFile(path.c_str(), WindowRecordLimit, text, reason)) {
    case FileRead::NotOpened:
      // A missing file is normal before the first save, so it passes without a message; it is
      // recognised by its error text.
      if (reason != std::strerror(ENOENT))
        std::fprintf(stderr, "tarnwick: cannot read %s (%s)\n", path.c_str(), reason.c_str());
      break;
    case FileRead::Failed:
      std::fprintf(stderr, "tarnwick: cannot read %s (%s)\n", path.c_str(), std::strerror(EIO));
      break;
    case FileRead::TooLong:
      std::fprintf(stderr, "tarnwick: %s is more than %zu bytes, not a window record; the window opens as new\n",
                   path.c_str(), WindowRecordLimit);
      break;
    case FileRead::Whole:
      if (!(place = parseWindowPlace(text)))
        std::fprintf(stderr, "tarnwick: %s is not a window record; the window opens as new\n", path.c_str());
      break;
  }
  return place;
}

void rememberWindowPlace(const std::string& path, const WindowPlace& place) {
  if (path.empty()) return;
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
  // Serves the message below when the folders can't be made, because openOutput is then not
  // called.
  std::string error = made.message();
  OutputFile output;
  if (!made && openOutput(path, output, error, OtherTargets::Refused)) {
    const std::string text = formatWindowPlace(place);
    std::fwrite(text.data(), 1, text.size(), output.file);
    if (commitOutput(output, error)) return;
  }
  // With the path /a/window, "/a/window: Permission denied" loses 9 + 2 characters and leaves
  // "Permission denied".
  if (error.rfind(path + ": ", 0) == 0) error.erase(0, path.size() + 2);  // named once, below
  std::fprintf(stderr, "tarnwick: cannot remember the window in %s (%s)\n", path.c_str(), error.c_str());
}

}  // namespace tarnwick
