// Reading the headless host's input script.
#include "host/headless/script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/regular_file.h"
#include "reader/save_name.h"

namespace tarnwick {

namespace {
// Turns the text of an input script into ScriptCommand records and checks the names captures may
// be written under. readScript loads the file, hands each line to parseScriptLine and sorts the
// result by frame. parseScriptLine removes the comment and checks the "at N" part, then
// parseCommand reads the rest according to its verb. Failures come back as false with a reason, to
// which readScript adds the path and line number. captureNameProblem stands apart from parsing and
// looks at the file system when it is called.
struct KeyName {
  const char* name;
  ScriptKey key;
};
// A Grey key shares its make code with the plain key and differs only in the extended flag, so
// 0x48 alone does not tell Up from GreyUp.
constexpr KeyName KeyNames[] = {
    {"Up", {0x48, false}},        {"Down", {0x50, false}},        {"Left", {0x4B, false}},
    {"Right", {0x4D, false}},     {"PageUp", {0x49, false}},      {"PageDown", {0x51, false}},
    {"Enter", {0x1C, false}},     {"Escape", {0x01, false}},      {"F2", {0x3C, false}},
    {"F3", {0x3D, false}},        {"S", {0x1F, false}},           {"GreyUp", {0x48, true}},
    {"GreyDown", {0x50, true}},   {"GreyLeft", {0x4B, true}},     {"GreyRight", {0x4D, true}},
    {"GreyPageUp", {0x49, true}}, {"GreyPageDown", {0x51, true}},
};

constexpr uint64_t MaxFrame = 100'000'000;  // about 19 days at 60 Hz
constexpr long MaxCoordinate = 100'000;
constexpr size_t MaxScriptBytes = 16u << 20;

bool readWhole(const std::string& word, long low, long high, long& value) {
  // strtol would also take leading blanks or a plus sign, so the first character must be a digit
  // or a minus with something after it. Trailing letters are caught by the end test below, and
  // overflow by errno.
  if (word.empty() || !(std::isdigit(uint8_t(word[0])) || (word[0] == '-' && word.size() > 1))) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(word.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool readKey(const std::string& word, ScriptKey& key) {
  for (const KeyName& entry : KeyNames)
    if (word == entry.name) return key = entry.key, true;
  // Exactly two characters must follow the 0x. 0x1C gives the same key as Enter, while 0x9C is
  // refused as a break code.
  if (word.size() != 4 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
  char* end = nullptr;
  unsigned long code = std::strtoul(word.c_str() + 2, &end, 16);
  // A make code: break codes (80h and up) and the prefixes are not keys.
  if (*end != '\0' || code == 0 || code >= 0x80) return false;
  key = {uint8_t(code), false};
  return true;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

bool parseCommand(const std::vector<std::string>& w, const std::string& rest, ScriptCommand& command,
                  std::string& error) {
  // The caller has already made sure of at least three words, so the verb is there to read.
  const std::string& verb = w[2];
  if (verb == "key") {
    if (w.size() != 5 || (w[3] != "down" && w[3] != "up")) return error = "expected: at N key down|up NAME", false;
    if (!readKey(w[4], command.key))
      return error = "unknown key \"" + w[4] +
                     "\" (Up Down Left Right PageUp PageDown Enter Escape F2 F3 S, Grey..., 0xNN)",
             false;
    command.action = w[3] == "down" ? ScriptAction::KeyDown : ScriptAction::KeyUp;
    return true;
  }
  if (verb == "mouse") {
    long x, y;
    if (w.size() != 5 || !readWhole(w[3], -MaxCoordinate, MaxCoordinate, x) ||
        !readWhole(w[4], -MaxCoordinate, MaxCoordinate, y))
      return error = "expected: at N mouse X Y", false;
    command.action = ScriptAction::Mouse;
    command.x = int(x);
    command.y = int(y);
    return true;
  }
  if (verb == "button") {
    if (w.size() != 5 || (w[3] != "left" && w[3] != "right") || (w[4] != "down" && w[4] != "up"))
      return error = "expected: at N button left|right down|up", false;
    command.action = w[4] == "down" ? ScriptAction::ButtonDown : ScriptAction::ButtonUp;
    command.button = w[3] == "left" ? 1 : 2;
    return true;
  }
  if (verb == "capture") {
    if (w.size() < 4) return error = "expected: at N capture FILE", false;
    command.action = ScriptAction::Capture;
    // The name is taken from the line's text and not from the split words, so blanks inside it
    // survive.
    command.file = rest;
    return true;
  }
  if (verb == "quit") {
    if (w.size() != 3) return error = "expected: at N quit", false;
    command.action = ScriptAction::Quit;
    return true;
  }
  return error = "unknown command \"" + verb + "\" (key, mouse, button, capture, quit)", false;
}

// What follows the first `count` words of `text`, without the blanks around it.
std::string afterWords(const std::string& text, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = text.find_first_not_of(" \t", at);
    // When the text ends here the position becomes npos, and the searches after it stay at npos,
    // which gives the empty string below.
    at = text.find_first_of(" \t", at);
  }
  size_t first = text.find_first_not_of(" \t", at);
  if (first == std::string::npos) return "";
  // The carriage return is trimmed as well, for scripts with CRLF line ends: "at 5 capture my
  // shot.png" followed by one still gives "my shot.png".
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// The script's bytes, from a regular file of at most MaxScriptBytes: a FIFO would hold the start,
// and a device such as /dev/zero never ends.
bool readScriptText(const char* path, std::string& text, std::string& reason) {
  const FileRead read = readRegularFile(path, MaxScriptBytes, text, reason);
  if (read == FileRead::Failed) reason = "cannot be read";
  if (read == FileRead::TooLong)
    reason = "longer than the " + std::to_string(MaxScriptBytes >> 20) + " MiB a script may be";
  return read == FileRead::Whole;
}
}  // namespace

const char* scriptKeyName(ScriptKey key) {
  for (const KeyName& entry : KeyNames)
    if (entry.key.make == key.make && entry.key.extended == key.extended) return entry.name;
  return nullptr;
}

bool parseScriptLine(const std::string& line, ScriptCommand& command, bool& isCommand, std::string& error) {
  // The cut is made at the first # wherever it stands, so a capture's file name cannot contain
  // one.
  std::string text = line.substr(0, line.find('#'));
  std::vector<std::string> w = words(text);
  isCommand = !w.empty();
  if (!isCommand) return true;
  long frame;
  // The last test refuses "-0", which the range check alone would let through as 0.
  if (w.size() < 3 || w[0] != "at" || !readWhole(w[1], 0, long(MaxFrame), frame) || w[1][0] == '-')
    return error = "expected: at N COMMAND, with N a frame number", false;
  command = {};
  command.frame = uint64_t(frame);
  return parseCommand(w, afterWords(text, 3), command, error);
}

bool readScript(const char* path, std::vector<ScriptCommand>& commands, std::string& error) {
  std::string text, reason;
  if (!readScriptText(path, text, reason)) {
    error = std::string("TARNWICK_SCRIPT: cannot read ") + path + ": " + reason;
    return false;
  }
  std::istringstream in(text);
  commands.clear();
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line in the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    ScriptCommand command;
    bool isCommand;
    std::string reason;
    if (!parseScriptLine(line, command, isCommand, reason)) {
      error = std::string("TARNWICK_SCRIPT ") + path + " line " + std::to_string(number) + ": " + reason;
      return false;
    }
    if (isCommand) commands.push_back(command);
  }
  // The sort must be stable to keep file order within a frame. The headless host relies on the
  // order: it stops at the first command that is not yet due, and takes the last one's frame to
  // work out when to close.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  return true;
}

const char* captureNameProblem(const std::string& file) {
  namespace fs = std::filesystem;
  constexpr const char* Leaves = "leaves the current folder";
  const fs::path path(file);
  if (file.empty()) return "is not a file name";
  if (path.is_absolute()) return Leaves;
  // Any ".." is refused, even in a name such as a/../b.png that would end up inside the folder.
  for (const fs::path& part : path)
    if (part == "..") return Leaves;
  // Where the folders on the way lead, links followed, against where the current folder is.
  std::error_code problem;
  const fs::path here = fs::current_path(problem);
  // weakly_canonical also accepts a path whose last folders do not exist.
  const fs::path folder = path.has_parent_path() ? fs::weakly_canonical(here / path.parent_path(), problem) : here;
  if (problem) return Leaves;
  // The paths are compared part by part, not as strings: from /a/b, the folder /a/b/c uses up all
  // of here and passes, while /a/bc differs at its second name and is refused.
  const auto [end, inside] = std::mismatch(here.begin(), here.end(), folder.begin(), folder.end());
  if (end != here.end()) return Leaves;
  // inside is at the end only when the folder is the current one, so the check by name applies
  // there alone; the check by identity applies in folders below as well.
  if ((inside == folder.end() && isViewerFileName(path.filename().string())) || isViewerFileByIdentity(file))
    return "is a file the viewer uses itself";
  return nullptr;
}

}  // namespace tarnwick
