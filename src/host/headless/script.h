#pragma once
// The headless host's input script: one command a line, each at a frame number.
//   at N key down NAME | at N key up NAME     NAME: Up Down Left Right PageUp PageDown Enter
//                                              Escape F2 F3 S, GreyUp GreyDown GreyLeft GreyRight
//                                              GreyPageUp GreyPageDown, or a make code 0xNN
//   at N mouse X Y
//   at N button left|right down|up
//   at N capture FILE
//   at N quit
// `#` starts a comment; blank lines are allowed.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

enum class ScriptAction { KeyDown, KeyUp, Mouse, ButtonDown, ButtonUp, Capture, Quit };

struct ScriptKey {
  uint8_t make;   // set-1 make code
  bool extended;  // sent after the E0h prefix
};

struct ScriptCommand {
  uint64_t frame;
  ScriptAction action;
  ScriptKey key;     // KeyDown, KeyUp
  int x, y;          // Mouse
  uint16_t button;   // ButtonDown, ButtonUp: bit 0 left, bit 1 right
  std::string file;  // Capture
};

// One line. Returns false, with the reason in `error`, for a line that is not a command;
// `isCommand` is false for a blank or comment line.
bool parseScriptLine(const std::string& line, ScriptCommand& command, bool& isCommand, std::string& error);

// The script's name for a key, or null for one it gives only as a make code (0xNN, which carries no
// E0h prefix).
const char* scriptKeyName(ScriptKey key);

// Null when a capture may write `file`, else why not: like F2's export, a capture never replaces
// one of the viewer's own files ("is a file the viewer uses itself": by name in the current
// folder, or a link or hard link to the archive or the music module) and never leaves the current
// folder ("leaves the current folder": an absolute name, a "..", or a folder on the way that is a
// link to somewhere outside it); a folder below the current one is allowed.
const char* captureNameProblem(const std::string& file);

// The whole script, ordered by frame (commands of one frame in file order). False, with a message
// naming the file and line, when it cannot be read.
bool readScript(const char* path, std::vector<ScriptCommand>& commands, std::string& error);

}  // namespace tarnwick
