#pragma once
// Why start-up or the load of an issue stopped, as a value: the item it stopped at and the one line
// start-up ends with. The viewer ends through fatalExit (process/fatal_exit.h), which prints the
// line and ends with the status; the tools report it.
#include <string>

namespace tarnwick {

struct LoadFailure {
  bool failed = false;
  std::string item;     // "display", "header", "intro", "text 3", "picture 12", ...
  std::string message;  // the line start-up prints (without its line end); may be empty
  int status = 1;       // the viewer's exit status
  bool onStandardError = false;
  bool ownLine = true;  // a line of the program's own, printed after "tarnwick: " (not the codec's or
                        // the JPEG library's)
};

inline LoadFailure loadFailure(std::string item, std::string message, int status = 1, bool onStandardError = false,
                               bool ownLine = true) {
  return {true, std::move(item), std::move(message), status, onStandardError, ownLine};
}

}  // namespace tarnwick
