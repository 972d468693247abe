/*
 * Starts the viewer as a child process in a given folder, waits for it under a deadline and
 * returns its exit state and output, with readers for the files it leaves. runViewer writes the
 * script and forks; the child goes through startViewer, which ends in execv or _exit and does not
 * return. Output travels through two files beside the folder, read back once the child has been
 * reaped and then removed. Captures come back through readPngPixels, which readCapture narrows to
 * 16-bit pixels.
 */
#include "support/viewer_run.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef TARNWICK_BIN
#error "tests are built with TARNWICK_BIN naming the viewer"
#endif

namespace tarnwick {

TestFolder::TestFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test folder");
  // mkdtemp has replaced the X's in place, so the pattern now holds the real path.
  path = pattern;
}

TestFolder::~TestFolder() {
  if (std::getenv("TARNWICK_KEEP_TEST_FOLDERS")) return;
  // With an error code remove_all reports a failure here instead of throwing out of a destructor.
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

bool ViewerResult::machineCheckFailed() const {
  return status == 70 || err.find("machine check failed:") != std::string::npos;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that did not open inserts nothing, which gives the empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::string writeTempFile(const std::string& name, const std::string& bytes) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

namespace {

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// In the child: the folder, the output files, the environment, then the viewer.
[[noreturn]] void startViewer(const ViewerRun& run, const std::string& outPath, const std::string& errPath,
                              const std::string& scriptPath) {
  // Opened before the chdir: a relative path would otherwise resolve inside the run's folder.
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int none = open("/dev/null", O_RDONLY);
  if (out < 0 || err < 0 || none < 0 || chdir(run.folder.c_str()) != 0) _exit(127);
  dup2(none, 0);
  int pipeEnds[2];
  // With the read end closed, the viewer's writes to standard output and error meet a broken pipe.
  if (run.readerGone && (pipe(pipeEnds) != 0 || close(pipeEnds[0]) != 0)) _exit(127);
  dup2(run.readerGone ? pipeEnds[1] : out, 1);
  dup2(run.readerGone ? pipeEnds[1] : err, 2);
  setenv("TARNWICK_VIDEO", "headless", 1);
  unsetenv("TARNWICK_SCRIPT");
  unsetenv("TARNWICK_CARD");
  if (!run.script.empty()) setenv("TARNWICK_SCRIPT", scriptPath.c_str(), 1);
  if (!run.card.empty()) setenv("TARNWICK_CARD", run.card.c_str(), 1);
  // Set last, so a test's own variables override the ones above.
  for (const auto& [name, value] : run.environment) setenv(name.c_str(), value.c_str(), 1);
  const char* program = run.program.empty() ? TARNWICK_BIN : run.program.c_str();
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program, argv.data());
  _exit(127);
}

}  // namespace

ViewerResult runViewer(const ViewerRun& run) {
  // The captured output lives beside the folder, not in it, so that tests can list the folder.
  const std::string base = run.folder + ".run";
  const std::string scriptPath = run.folder + "/script.txt";
  if (!run.script.empty()) writeFile(scriptPath, run.script);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the viewer");
  if (child == 0) startViewer(run, base + ".out", base + ".err", scriptPath);

  ViewerResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
  int status = 0;
  // Starting as true when no signal is wanted skips the file check below.
  bool signalled = run.signal == 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (!signalled && std::filesystem::exists(run.folder + "/" + run.signalAfter)) {
      kill(child, run.signal);
      signalled = true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // This wait reaps the killed child and fills status, so the result also reports SIGKILL as
      // its signal.
      waitpid(child, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = readFile(base + ".out");
  result.err = readFile(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return result;
}

PngPixels readPngPixels(const std::string& path, bool alpha) {
  PngPixels png;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The size macro depends on the format, which must therefore be set first.
  png.bytes.resize(PNG_IMAGE_SIZE(image));
  png.ok = png_image_finish_read(&image, nullptr, png.bytes.data(), 0, nullptr);
  if (!png.ok) return {};
  png.width = int(image.width);
  png.height = int(image.height);
  return png;
}

Capture readCapture(const std::string& path) {
  Capture capture;
  // Filled before any check can fail, so that at() stays within the vector for a failed capture.
  capture.pixels.assign(PageWidth * PageHeight, 0);
  const PngPixels png = readPngPixels(path);
  if (!png.ok || png.width != PageWidth || png.height != PageHeight) return capture;
  const std::vector<uint8_t>& rgb = png.bytes;
  // Keeps 5, 6 and 5 bits: the colour 200, 100, 50 gives 25 << 11 | 25 << 5 | 6, which is 0xCB26.
  for (size_t i = 0; i < capture.pixels.size(); ++i)
    capture.pixels[i] = uint16_t((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
  capture.ok = true;
  return capture;
}

}  // namespace tarnwick
