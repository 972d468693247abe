// Start-up loading of the demo issue against references measured in the same run, printed as
// ratios:
//   loadContent through the working files against the bare decoding of the same members in
//   memory into what the viewer keeps (codec expansion and reflow of the texts; codec expansion
//   or JPEG decoding of the pictures, packed into Rgb565, picture 9 also as the darkened
//   background; goal <= 1.2);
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
#include <cstring>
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
#include "display/video_mode.h"
#include "imaging/imaging.h"
#include "file_bytes.h"
#include "jpeg_memory.h"
#include "reader/reader.h"
#include "process/working_files.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// `rounds` runs of each, taken in turn so that both see the same machine: the fastest of each and
// the median of the rounds' ratios, which a machine that changes speed between rounds disturbs
// less than the ratio of the two fastest.
struct PairTimes {
  double subject, reference, ratio;
};

PairTimes timePair(const std::function<void()>& subject, const std::function<void()>& reference, int rounds) {
  PairTimes times{1e30, 1e30, 0};
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    double subjectTime = seconds(subject), referenceTime = seconds(reference);
    times.subject = std::min(times.subject, subjectTime);
    times.reference = std::min(times.reference, referenceTime);
    ratios.push_back(subjectTime / referenceTime);
  }
  std::nth_element(ratios.begin(), ratios.begin() + rounds / 2, ratios.end());
  times.ratio = ratios[rounds / 2];
  return times;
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

// The bare decoding of all members in memory into the form the viewer keeps: each text's lines
// in a block of their size, each picture's Rgb565 pixels, and picture 9 once more at quarter
// brightness as the reader's background with its clean copy. Released with the result.
struct DecodedMembers {
  std::vector<std::unique_ptr<uint8_t[]>> lines;
  std::vector<std::unique_ptr<Rgb565[]>> pictures;
  size_t pictureBytes = 0, lineBytes = 0;
};

struct Backgrounds {
  std::vector<Rgb565> reader = std::vector<Rgb565>(ScreenBufferBytes / 2);
  std::vector<Rgb565> clean = std::vector<Rgb565>(ScreenBufferBytes / 2);
};

// Red, green, blue triples (a decoded JPEG) into Rgb565, each channel shifted right by `shift`.
void packRgbTriples(const uint8_t* rgb, size_t count, Rgb565* pixels, int shift) {
  for (size_t i = 0; i < count; ++i, rgb += 3) pixels[i] = packRgb565(rgb[0] >> shift, rgb[1] >> shift, rgb[2] >> shift);
}

Rgb565* keepPicture(DecodedMembers& decoded, size_t count) {
  decoded.pictures.emplace_back(new Rgb565[count]);
  decoded.pictureBytes += count * sizeof(Rgb565);
  return decoded.pictures.back().get();
}

DecodedMembers decodeMembers(const ArchiveImage& archive, uint8_t* lineArea, Backgrounds& backgrounds) {
  constexpr size_t PixelStart = 54, ScreenPixels = ScreenBytes / sizeof(Rgb565);
  DecodedMembers decoded;
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& text : archive.texts) {
    expandBytes(text, out);
    size_t bytes = size_t(reflowText(out.data(), out.size(), lineArea)) * TextLineBytes;
    decoded.lines.emplace_back(new uint8_t[bytes]);
    std::memcpy(decoded.lines.back().get(), lineArea, bytes);
    decoded.lineBytes += bytes;
  }
  for (size_t number = 0; number < archive.pictures.size(); ++number) {
    const PictureMember& picture = archive.pictures[number];
    const bool background = number == MenuBackgroundPicture;
    if (picture.kind == CompressedBmpPicture) {
      expandBytes(picture.bytes, out);
      const uint8_t* triples = out.data() + std::min(out.size(), PixelStart);
      size_t count = (out.size() - (triples - out.data())) / 3;
      packBmpPixels(triples, count, keepPicture(decoded, count), Brightness::Full);
      if (background)
        packBmpPixels(triples, std::min(count, ScreenPixels), backgrounds.reader.data(), Brightness::Quarter);
    } else {
      RgbImage image;
      std::string error;
      decodeJpeg(picture.bytes, image, error);
      size_t count = size_t(image.width) * image.height;
      packRgbTriples(image.rgb.data(), count, keepPicture(decoded, count), 0);
      if (background) packRgbTriples(image.rgb.data(), std::min(count, ScreenPixels), backgrounds.reader.data(), 2);
    }
    if (background) std::memcpy(backgrounds.clean.data(), backgrounds.reader.data(), ScreenBytes);
  }
  return decoded;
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

  size_t pictureBytes = 0, lineBytes = 0;
  {
    LoadingMachine machine;
    Backgrounds backgrounds;
    PairTimes times = timePair([] { loadContent(); LoadingMachine::releaseContent(); },
                               [&] {
                                 DecodedMembers decoded = decodeMembers(archive, lineArea.data(), backgrounds);
                                 pictureBytes = decoded.pictureBytes;
                                 lineBytes = decoded.lineBytes;
                               },
                               21);
    std::printf("%-40s %9.3f ms   %-28s %9.3f ms   ratio %.3f (goal <= 1.2)\n", "loadContent through working files",
                times.subject * 1e3, "bare decoding in memory", times.reference * 1e3, times.ratio);
  }

  // The blocks start-up obtains (font, two backgrounds, two fire buffers, the export buffer),
  // the stand-in machine's conventional memory and the card's 4 MiB of video memory. Both
  // stand-ins count whole here, while the viewer makes resident only the pages it uses (the two
  // frame pages and a few pages of conventional memory); the peak also holds the shared
  // libraries' resident pages.
  const size_t fixedBlocks = FontBlockBytes + 5 * ScreenBufferBytes + (1u << 20) + (4u << 20);
  const size_t reference = fixedBlocks + pictureBytes + lineBytes;
  size_t peak = viewerPeakMemory();
  for (int run = 0; run < 2; ++run) peak = std::min(peak, viewerPeakMemory());
  std::printf("%-40s %9.2f MB   %-28s %9.2f MB   ratio %.3f (goal <= 1.5)\n", "peak memory of a start-up", peak / 1e6,
              "fixed blocks + decoded items", reference / 1e6, double(peak) / reference);
  std::printf("  (fixed %.2f MB, pictures %.2f MB, lines %.2f MB)\n", fixedBlocks / 1e6, pictureBytes / 1e6,
              lineBytes / 1e6);
  return 0;
}
