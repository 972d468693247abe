// Picture costs against references measured in the same run, printed as ratios:
//   conversion of a 640x480 JPEG: `tkmtool bmp` against `djpeg -bmp`, whole processes (goal <= 1.1);
//   BMP reading of the 640x480 result into a screen buffer against reading its bytes alone;
//   a full-screen copyPicture against one memcpy of 614,400 bytes (goal <= 1.1).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "imaging/imaging.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The fastest of `rounds` batches of `repeats` calls, in seconds per call. The two measures of a
// ratio are interleaved batch by batch so that both see the same machine.
std::pair<double, double> fastestPair(const std::function<void()>& subject,
                                      const std::function<void()>& reference, int rounds,
                                      int repeats) {
  double bestSubject = 1e30, bestReference = 1e30;
  auto batch = [repeats](const std::function<void()>& work) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
  };
  for (int round = 0; round < rounds; ++round) {
    bestSubject = std::min(bestSubject, batch(subject));
    bestReference = std::min(bestReference, batch(reference));
  }
  return {bestSubject, bestReference};
}

void runProcess(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
}

// A photograph-like 640x480 picture (smooth gradients with a little texture) as a JPEG made by
// cjpeg at its default quality.
void makeJpeg(const std::string& folder) {
  const std::string ppm = folder + "/in.ppm";
  std::FILE* file = std::fopen(ppm.c_str(), "wb");
  std::fprintf(file, "P6\n%d %d\n255\n", ScreenWidth, ScreenHeight);
  unsigned noise = 1;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      const int grain = int(noise >> 16 & 15);
      const uint8_t pixel[3] = {uint8_t(x * 255 / 639), uint8_t((x + y) * 255 / 1118 + grain),
                                uint8_t(255 - y * 255 / 479)};
      std::fwrite(pixel, 1, 3, file);
    }
  std::fclose(file);
  runProcess({"sh", "-c", "cjpeg " + ppm + " > " + folder + "/in.jpg"});
}

void readBytesAlone(const std::string& path, std::vector<uint8_t>& into) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  into.resize(size_t(length));
  if (std::fread(into.data(), 1, into.size(), file) != into.size()) std::exit(1);
  std::fclose(file);
}

void report(const char* what, std::pair<double, double> times, const char* reference,
            const char* goal) {
  std::printf("%-34s %9.3f ms   %-26s %9.3f ms   ratio %.3f%s\n", what, times.first * 1e3, reference,
              times.second * 1e3, times.first / times.second, goal);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/imaging-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  const std::string jpeg = folder + "/in.jpg", ours = folder + "/ours.bmp",
                    theirs = folder + "/djpeg.bmp";
  makeJpeg(folder);

  report("tkmtool bmp (process)",
         fastestPair([&] { runProcess({TKMTOOL_BIN, "bmp", jpeg, ours}); },
                     [&] { runProcess({"djpeg", "-bmp", "-outfile", theirs, jpeg}); }, 15, 10),
         "djpeg -bmp (process)", "   (goal <= 1.1)");

  std::vector<Rgb565> screen(ScreenBufferBytes / sizeof(Rgb565));
  std::vector<uint8_t> bytes;
  report("readBmpScreenBuffer 640x480",
         fastestPair([&] { readBmpScreenBuffer(ours.c_str(), screen.data(), Brightness::Full); },
                     [&] { readBytesAlone(ours, bytes); }, 15, 40),
         "reading its bytes alone", "");

  std::vector<uint8_t> surface(SurfaceBytes);
  DisplayState.drawBase = surface.data();
  report("copyPicture",
         fastestPair([&] { copyPicture(screen.data(), 1); },
                     [&] { std::memcpy(surface.data() + PageStride, screen.data(), ScreenBytes); },
                     15, 400),
         "memcpy of 614,400 bytes", "   (goal <= 1.1)");

  std::filesystem::remove_all(folder);
  return 0;
}
