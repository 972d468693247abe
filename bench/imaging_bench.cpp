// Picture costs against references measured in the same run, printed as ratios:
//   conversion of a 640x480 JPEG: `tkmtool bmp` against `djpeg -bmp`, whole processes, wall and
//   processor time (goal <= 1.1);
//   BMP reading of the 640x480 result into a screen buffer against reading its bytes alone;
//   a full-screen copyPicture against one memcpy of 614,400 bytes (goal <= 1.1).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

using namespace tarnwick;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The fastest of `rounds` batches of `repeats` calls, in seconds per call.
double fastest(const std::function<void()>& work, int rounds, int repeats) {
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / repeats);
  }
  return best;
}

// Both measures of a ratio, interleaved round by round so that both see the same machine.
std::pair<double, double> fastestPair(const std::function<void()>& subject, const std::function<void()>& reference,
                                      int rounds, int repeats) {
  double best[2] = {1e30, 1e30};
  for (int round = 0; round < rounds; ++round) {
    best[0] = std::min(best[0], fastest(subject, 1, repeats));
    best[1] = std::min(best[1], fastest(reference, 1, repeats));
  }
  return {best[0], best[1]};
}

void report(const char* what, std::pair<double, double> times, const char* reference, const char* goal) {
  std::printf("%-34s %9.3f ms   %-26s %9.3f ms   ratio %.3f%s\n", what, times.first * 1e3, reference,
              times.second * 1e3, times.first / times.second, goal);
}

struct ProcessTimes {
  double wall, cpu;  // seconds; cpu is the child's user + system time
};

ProcessTimes runProcess(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;  // the programs' own output would only mix with the figures
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child;
  const int failed = posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (failed) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return {std::chrono::duration<double>(Clock::now() - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Whole processes, one of each in turn; the fastest run of each counts.
void compareProcesses(const std::vector<std::string>& subject, const std::vector<std::string>& reference, int runs) {
  ProcessTimes best[2] = {{1e30, 1e30}, {1e30, 1e30}};
  for (int run = 0; run < runs; ++run)
    for (int which = 0; which < 2; ++which) {
      const ProcessTimes times = runProcess(which == 0 ? subject : reference);
      best[which].wall = std::min(best[which].wall, times.wall);
      best[which].cpu = std::min(best[which].cpu, times.cpu);
    }
  report("tkmtool bmp, wall time", {best[0].wall, best[1].wall}, "djpeg -bmp, wall time", "");
  report("tkmtool bmp, processor time", {best[0].cpu, best[1].cpu}, "djpeg -bmp, processor time", "   (goal <= 1.1)");
}

// What a process costs before it converts anything: the startup part of the ratio above.
void compareStartups(int runs) {
  double best[2] = {1e30, 1e30};
  for (int run = 0; run < runs; ++run) {
    best[0] = std::min(best[0], runProcess({TKMTOOL_BIN, "bmp", "--help"}).wall);
    best[1] = std::min(best[1], runProcess({"djpeg", "-version"}).wall);
  }
  report("tkmtool bmp --help, wall time", {best[0], best[1]}, "djpeg -version, wall time", "");
}

// A photograph-like 640x480 picture (smooth gradients with a little texture) as a JPEG made by
// cjpeg at its default quality.
void makeJpeg(const std::string& folder) {
  const std::string ppm = folder + "/in.ppm";
  std::FILE* file = std::fopen(ppm.c_str(), "wb");
  std::fprintf(file, "P6\n%d %d\n255\n", PageWidth, PageHeight);
  unsigned noise = 1;
  for (int y = 0; y < PageHeight; ++y)
    for (int x = 0; x < PageWidth; ++x) {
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

}  // namespace

int main() {
  char pattern[] = "/tmp/imaging-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  const std::string jpeg = folder + "/in.jpg", ours = folder + "/ours.bmp", theirs = folder + "/djpeg.bmp";
  makeJpeg(folder);

  compareProcesses({TKMTOOL_BIN, "bmp", jpeg, ours}, {"djpeg", "-bmp", "-outfile", theirs, jpeg}, 100);
  compareStartups(50);
  report("convertJpegToBmp in this process",
         fastestPair(
             [&] {
               if (convertJpegToBmp(jpeg.c_str(), ours.c_str(), {}).failed) std::abort();
             },
             [&] {
               runProcess({"djpeg", "-bmp", "-outfile", theirs, jpeg});
             },
             15, 10),
         "djpeg -bmp, wall time", "");

  std::vector<Rgb565> screen(ScreenBufferBytes / sizeof(Rgb565));
  std::vector<uint8_t> bytes;
  report("readBmpScreenBuffer 640x480",
         fastestPair([&] { (void)readBmpScreenBuffer(ours.c_str(), screen.data(), Brightness::Full); },
                     [&] { readBytesAlone(ours, bytes); }, 15, 40),
         "reading its bytes alone", "");

  std::vector<uint8_t> surface(SurfaceBytes);
  DisplayState.drawBase = surface.data();
  report("copyPicture",
         fastestPair([&] { copyPicture(screen.data(), 1); },
                     [&] { std::memcpy(surface.data() + PageStride, screen.data(), ScreenBytes); }, 15, 400),
         "memcpy of 614,400 bytes", "   (goal <= 1.1)");

  std::filesystem::remove_all(folder);
  return 0;
}
