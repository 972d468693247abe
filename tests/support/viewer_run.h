#pragma once
// Runs the real viewer headless and reads its frame captures.
//
//   TestFolder folder;                      // a fresh folder, removed at the end of the test
//   writeIssue(folder.path, standardIssue());
//   ViewerResult result = runViewer({.folder = folder.path,
//                                    .script = "at 0 capture start.png\nat 1 quit\n"});
//   EXPECT_EQ(result.status, 0);
//   Capture shot = readCapture(folder.path + "/start.png");
//   EXPECT_EQ(shot.at(320, 240), toRgb565(standardIntroColour));
//
// The viewer runs with its current directory in the folder, so tkm02.dat, tk_theme.xm, capture
// files and exported articles are all there.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace tarnwick {

// A fresh temporary folder, removed with everything in it when the object goes (set the
// environment variable TARNWICK_KEEP_TEST_FOLDERS to keep it for a look).
struct TestFolder {
  std::string path;
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

struct ViewerRun {
  std::string folder;             // the viewer's current directory
  std::string script;             // TARNWICK_SCRIPT text (written to folder/script.txt); empty: none
  std::string card;               // TARNWICK_CARD; empty: the default card
  std::vector<std::string> args;  // the viewer's own arguments
  std::vector<std::pair<std::string, std::string>> environment;  // further variables
  int timeoutSeconds = 120;                                      // the run is killed after this long
  int signal = 0;                // sent to the viewer once the file `signalAfter` exists (0: none)
  std::string signalAfter = {};  // in the folder, a capture of the script for instance
  std::string program{};         // what runs instead of the built viewer (an installed one, a launcher)
  bool readerGone = false;       // standard output and error are a pipe whose reader has gone (out and err
                                 // stay empty)
};

struct ViewerResult {
  int status = -1;        // the exit status; -1 when the viewer did not exit normally
  bool timedOut = false;  // killed after timeoutSeconds
  int signal = 0;         // the signal that ended it, if any
  std::string out, err;   // standard output and standard error
  // True when the machine's exit check complained (vectors, timer rate or audio kit left changed).
  bool machineCheckFailed() const;
};

// Runs TARNWICK_BIN (or `program`) with TARNWICK_VIDEO=headless.
ViewerResult runViewer(const ViewerRun& run);

std::string readFile(const std::string& path);  // the whole file; empty when missing
// Writes `bytes` to the file `name` in the system's temporary folder; returns its path.
std::string writeTempFile(const std::string& name, const std::string& bytes);

// A PNG file's pixels as 8-bit RGB (or RGBA), rows top first; ok false (no bytes) when the file is
// missing or no PNG.
struct PngPixels {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
};
PngPixels readPngPixels(const std::string& path, bool alpha = false);

// A 640x480 capture as the Rgb565 values the viewer drew (each PNG channel shifted back right).
struct Capture {
  bool ok = false;  // false when the file is missing or not a 640x480 PNG (pixels then all 0)
  std::vector<uint16_t> pixels;
  uint16_t at(int x, int y) const { return pixels[size_t(y) * PageWidth + x]; }  // 0..639, 0..479
};
Capture readCapture(const std::string& path);

}  // namespace tarnwick
