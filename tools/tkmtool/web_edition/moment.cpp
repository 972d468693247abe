// tkmtool moment LINK [--script FILE]: a moment link of the browser viewer as a headless script
// that gives the program the same input at the same retraces and captures the frame the page
// showed at that moment.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "host/headless/script.h"
#include "web_edition/moment_link.h"
#include "subcommands.h"

namespace tarnwick {

namespace {

constexpr const char* MomentUsage =
    "usage: tkmtool moment LINK [--script FILE]\n"
    "Turns a moment link of the browser viewer (the address viewer.html#moment=..., its fragment or\n"
    "the value alone) into a script for the viewer's headless host, on standard output or into FILE.\n"
    "Run headless in a folder that holds the same archive (the script's first lines name its SHA-256\n"
    "and how to run it), the viewer is given the moment's input at the same retraces, and the\n"
    "script ends with a capture of the page's frame at that moment, moment.png.\n";

constexpr const char* CaptureName = "moment.png";

// The grey keys by the script's names; every other key by its make code.
std::string keyName(const MomentEvent& e) {
  if (const char* name = e.extended ? scriptKeyName({e.make, true}) : nullptr) return name;
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", e.make);
  return code;
}

std::string scriptLine(const MomentEvent& e) {
  std::string line = "at " + std::to_string(e.frame) + " ";
  switch (e.input) {
    case MomentInput::KeyDown:
      return line + "key down " + keyName(e) + "\n";
    case MomentInput::KeyUp:
      return line + "key up " + keyName(e) + "\n";
    case MomentInput::Pointer:
      return line + "mouse " + std::to_string(e.x) + " " + std::to_string(e.y) + "\n";
    case MomentInput::ButtonDown:
    case MomentInput::ButtonUp:
      return line + "button " + (e.button == 1 ? "left " : "right ") +
             (e.input == MomentInput::ButtonDown ? "down" : "up") + "\n";
  }
  return line;
}

// The page shows, at a moment, the frame the program drew after that retrace's input: the
// display of the next retrace.
std::string momentScript(const Moment& moment) {
  std::string script = "# A moment of the browser viewer: retrace " + std::to_string(moment.frame) + " of the archive with SHA-256\n# " +
                       momentDigestHex(moment.archiveSha256) + "\n";
  script += "# Run it as: TARNWICK_VIDEO=headless TARNWICK_SCRIPT=THIS tarnwick" +
            (moment.arguments.empty() ? "" : " " + moment.arguments) + "\n";
  for (const MomentEvent& e : moment.events) script += scriptLine(e);
  const std::string shown = std::to_string(moment.frame + 1);
  return script + "at " + shown + " capture " + CaptureName + "\nat " + shown + " quit\n";
}

}  // namespace

int runMoment(int argc, char** argv) {
  std::vector<char*> rest;
  const char* scriptFile = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc && !scriptFile)
      scriptFile = argv[++i];
    else
      rest.push_back(argv[i]);
  }
  if (int status = checkArguments(int(rest.size()), rest.data(), 1, MomentUsage); status >= 0) return status;
  Moment moment;
  std::string error;
  if (!readMomentLink(rest[0], moment, error)) {
    std::fprintf(stderr, "tkmtool moment: the link is not a moment: %s\n", error.c_str());
    return 1;
  }
  const std::string script = momentScript(moment);
  if (!scriptFile) {
    std::fputs(script.c_str(), stdout);
    return 0;
  }
  if (!replaceFileAtomically(scriptFile, {reinterpret_cast<const uint8_t*>(script.data()), script.size()}, error)) {
    std::fprintf(stderr, "tkmtool moment: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tarnwick
