// Start-up loading of the demo issue against references measured in the same run, printed as
// ratios:
//   loadContent through the working files against the bare decoding of the same members in
//   memory (codec expansion of texts and BMP members, JPEG decoding; goal <= 1.2);
//   the peak memory of a headless start-up of the viewer against its fixed blocks plus the
//   decoded pictures and lines (goal <= 1.5).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_image.h"
#include "archive/codec.h"
#include "archive/content.h"
#include "display/display.h"
#include "file_bytes.h"
#include "jpeg_memory.h"
#include "reader/reader.h"
#include "shell/startup.h"
#include "shell/working_files.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fastest of `rounds` runs of each, taken in turn so that both see the same machine.
std::pair<double, double> fastestPair(const std::function<void()>& subject, const std::function<void()>& reference,
                                      int rounds) {
  double bestSubject = 1e30, bestReference = 1e30;
  for (int round = 0; round < rounds; ++round) {
    bestSubject = std::min(bestSubject, seconds(subject));
    bestReference = std::min(bestReference, seconds(reference));
  }
  return {bestSubject, bestReference};
}

// What start-up has in place when loadContent runs: the archive header, the font, a drawing
// surface of two pages and the two background blocks.
struct LoadingMachine {
  std::unique_ptr<uint8_t[]> surface{new uint8_t[2 * PageStride]()};
  std::unique_ptr<uint8_t[]> font{new uint8_t[FontBlockBytes]()};
  std::unique_ptr<Rgb565[]> reader{new Rgb565[ScreenBufferBytes / 2]()};
  std::unique_ptr<Rgb565[]> cleanReader{new Rgb565[ScreenBufferBytes / 2]()};

  LoadingMachine() {
    DisplayState = {surface.get(), surface.get(), BytesPerLine, 0};
    Font = font.get();
    ReaderBackground = reader.get();
    CleanReaderBackground = cleanReader.get();
    OneMegabyteMode = false;
    if (!makeWorkingDirectory()) {
      std::fprintf(stderr, "cannot make the working directory\n");
      std::exit(1);
    }
    readArchiveHeader();
    readFont(Font);
  }
  ~LoadingMachine() { removeWorkingDirectory(); }

  // Gives back what one loadContent reserved, so that every run starts alike.
  static void releaseContent() {
    for (Article& article : Articles) {
      delete[] article.lines;
      article = {};
    }
    for (Picture& picture : PictureTable) {
      delete[] picture.pixels;
      picture = {};
    }
  }
};

// The members' decoded sizes and the bare decoding of all of them.
struct DecodedSizes {
  size_t pictureBytes = 0, lineBytes = 0;
};

DecodedSizes decodeMembers(const ArchiveImage& archive, uint8_t* lineArea) {
  DecodedSizes sizes;
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& text : archive.texts) {
    expandBytes(text, out);
    sizes.lineBytes += size_t(reflowText(out.data(), out.size(), lineArea)) * TextLineBytes;
    out.clear();
  }
  for (const PictureMember& picture : archive.pictures) {
    if (picture.kind == CompressedBmpPicture) {
      expandBytes(picture.bytes, out);
      if (out.size() > 54) sizes.pictureBytes += (out.size() - 54) / 3 * 2;
      out.clear();
    } else {
      RgbImage image;
      std::string error;
      decodeJpeg(picture.bytes, image, error);
      sizes.pictureBytes += size_t(image.width) * image.height * 2;
    }
  }
  return sizes;
}

// The peak resident memory of a headless start-up that quits at the first frame, in bytes.
size_t viewerPeakMemory() {
  std::string script = (std::filesystem::temp_directory_path() / "content_bench_script.txt").string();
  std::FILE* file = std::fopen(script.c_str(), "w");
  std::fputs("at 1 quit\n", file);
  std::fclose(file);
  std::vector<std::string> settings = {"TARNWICK_VIDEO=headless", "TARNWICK_SCRIPT=" + script};
  std::vector<char*> environment;
  for (std::string& setting : settings) environment.push_back(setting.data());
  for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
  environment.push_back(nullptr);
  std::string program = TARNWICK_BIN, option = "/ns";
  char* argv[] = {program.data(), option.data(), nullptr};
  pid_t child;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environment.data()) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::remove(script.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the viewer failed on the demo issue\n");
    std::exit(1);
  }
  return size_t(usage.ru_maxrss) * 1024;
}

}  // namespace

int main() {
  std::string demo = DEMO_DIR;
  if (!std::filesystem::exists(demo + "/tkm02.dat")) {
    std::fprintf(stderr, "build the demo issue first (%s/tkm02.dat)\n", demo.c_str());
    return 1;
  }
  if (chdir(demo.c_str()) != 0) return 1;
  std::vector<uint8_t> bytes;
  ArchiveImage archive;
  std::string error;
  if (!readFileBytes(ArchiveName, bytes, error) || !readArchiveImage(bytes, archive, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> lineArea(LineAreaBytes);
  std::printf("demo issue: %zu texts, %zu pictures, %zu bytes\n", archive.texts.size(), archive.pictures.size(),
              bytes.size());

  DecodedSizes sizes;
  {
    LoadingMachine machine;
    auto times = fastestPair([] { loadContent(); LoadingMachine::releaseContent(); },
                             [&] { sizes = decodeMembers(archive, lineArea.data()); }, 5);
    std::printf("%-40s %9.3f ms   %-28s %9.3f ms   ratio %.3f (goal <= 1.2)\n", "loadContent through working files",
                times.first * 1e3, "bare decoding in memory", times.second * 1e3, times.first / times.second);
  }

  // The blocks start-up obtains (font, two backgrounds, two fire buffers, the export buffer),
  // the stand-in machine's conventional memory and the card's 4 MiB of video memory.
  const size_t fixedBlocks = FontBlockBytes + 5 * ScreenBufferBytes + (1u << 20) + (4u << 20);
  const size_t reference = fixedBlocks + sizes.pictureBytes + sizes.lineBytes;
  size_t peak = viewerPeakMemory();
  for (int run = 0; run < 2; ++run) peak = std::min(peak, viewerPeakMemory());
  std::printf("%-40s %9.2f MB   %-28s %9.2f MB   ratio %.3f (goal <= 1.5)\n", "peak memory of a start-up", peak / 1e6,
              "fixed blocks + decoded items", reference / 1e6, double(peak) / reference);
  std::printf("  (fixed %.2f MB, pictures %.2f MB, lines %.2f MB)\n", fixedBlocks / 1e6, sizes.pictureBytes / 1e6,
              sizes.lineBytes / 1e6);
  return 0;
}
