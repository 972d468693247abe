// Start-up loading against references measured in the same run, printed as ratios:
//   loadContent through the working files against the bare decoding of the same members in
//   memory into what the viewer keeps (codec expansion and reflow of the texts; codec expansion
//   or JPEG decoding of the pictures straight into Rgb565 with the viewer's own packing, picture
//   9 also as the darkened background; goal <= 1.2), on the demo issue and on a full-capacity issue (100 long texts,
//   500 photographs) that the benchmark generates and packs with tkmtool once, in the build tree;
//   the growth of both with the archive's size (a quarter-capacity issue from the same sources
//   against the full one), in milliseconds per megabyte (goal <= 30);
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

#include <jpeglib.h>

#include "archive/archive.h"
#include "archive/archive_image.h"
#include "archive/codec.h"
#include "archive/content.h"
#include "common/file_bytes.h"
#include "common/jpeg_memory.h"
#include "common/rgb_image.h"
#include "display/display.h"
#include "display/video_mode.h"
#include "imaging/imaging.h"
#include "process/working_files.h"
#include "reader/reader.h"
#include "support/test_issue.h"

using namespace tarnwick;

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
    GraphicsState.Font = font.get();
    ReaderBandState.ReaderBackground = reader.get();
    ReaderBandState.CleanReaderBackground = cleanReader.get();
    VideoModeState.OneMegabyteMode = false;
    if (!makeWorkingDirectory()) {
      std::fprintf(stderr, "cannot make the working directory\n");
      std::exit(1);
    }
    issue.font = GraphicsState.Font;
    issue.readerBackground = ReaderBandState.ReaderBackground;
    issue.cleanReaderBackground = ReaderBandState.CleanReaderBackground;
    if (readArchiveHeader({}, issue.header).failed || readFont({}, issue.header, GraphicsState.Font).failed)
      std::exit(1);
  }
  // The content as start-up loads it, into the viewer's tables.
  void load() {
    if (LoadFailure failure = loadContent({}, issue, {}); failure.failed) {
      std::fprintf(stderr, "%s\n", failure.message.c_str());
      std::exit(1);
    }
    adoptIssue(issue);
  }
  LoadedIssue issue;
  ~LoadingMachine() { removeWorkingDirectory(); }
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

Rgb565* keepPicture(DecodedMembers& decoded, size_t count) {
  decoded.pictures.emplace_back(new Rgb565[count]);
  decoded.pictureBytes += count * sizeof(Rgb565);
  return decoded.pictures.back().get();
}

// A JPEG member decoded by libjpeg straight into the picture's Rgb565 pixels, a few scan lines
// at a time in the blue, green, red order of BMP files, the last scan line first (the row order
// of the BMP working file); picture 9 also into the background at quarter brightness.
void decodeJpegMember(const std::vector<uint8_t>& member, DecodedMembers& decoded, Rgb565* background) {
  jpeg_decompress_struct decompressor{};
  jpeg_error_mgr errors{};
  decompressor.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decompressor);
  jpeg_mem_src(&decompressor, member.data(), member.size());
  jpeg_read_header(&decompressor, TRUE);
  decompressor.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&decompressor);
  const size_t width = decompressor.output_width, height = decompressor.output_height;
  Rgb565* pixels = keepPicture(decoded, width * height);
  constexpr int Rows = 8;
  std::vector<uint8_t> rows(width * 3 * Rows);
  JSAMPROW pointers[Rows];
  for (int row = 0; row < Rows; ++row) pointers[row] = rows.data() + width * 3 * row;
  while (decompressor.output_scanline < height) {
    const size_t first = decompressor.output_scanline;
    const size_t got = jpeg_read_scanlines(&decompressor, pointers, Rows);
    for (size_t row = 0; row < got; ++row) {
      const size_t at = (height - 1 - first - row) * width;
      packBmpPixels(pointers[row], width, pixels + at, Brightness::Full);
      if (background && at + width <= ScreenBytes / sizeof(Rgb565))
        packBmpPixels(pointers[row], width, background + at, Brightness::Quarter);
    }
  }
  jpeg_finish_decompress(&decompressor);
  jpeg_destroy_decompress(&decompressor);
}

DecodedMembers decodeMembers(const ArchiveImage& archive, uint8_t* lineArea, Backgrounds& backgrounds) {
  constexpr size_t PixelStart = 54, ScreenPixels = ScreenBytes / sizeof(Rgb565);
  DecodedMembers decoded;
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& text : archive.texts) {
    (void)expandBytes(text, out);  // the demo issue's members are whole
    size_t bytes = size_t(reflowText(out.data(), out.size(), lineArea)) * TextLineBytes;
    decoded.lines.emplace_back(new uint8_t[bytes]);
    std::memcpy(decoded.lines.back().get(), lineArea, bytes);
    decoded.lineBytes += bytes;
  }
  for (size_t number = 0; number < archive.pictures.size(); ++number) {
    const PictureMember& picture = archive.pictures[number];
    const bool background = number == MenuBackgroundPicture;
    if (picture.kind == CompressedBmpPicture) {
      (void)expandBytes(picture.bytes, out);
      const uint8_t* triples = out.data() + std::min(out.size(), PixelStart);
      size_t count = (out.size() - (triples - out.data())) / 3;
      packBmpPixels(triples, count, keepPicture(decoded, count), Brightness::Full);
      if (background)
        packBmpPixels(triples, std::min(count, ScreenPixels), backgrounds.reader.data(), Brightness::Quarter);
    } else {
      decodeJpegMember(picture.bytes, decoded, background ? backgrounds.reader.data() : nullptr);
    }
    if (background) std::memcpy(backgrounds.clean.data(), backgrounds.reader.data(), ScreenBytes);
  }
  return decoded;
}

// The full-capacity issue's sources: photograph-like 640x480 JPEGs (smooth light with grain) and
// long texts of words with a colour change now and then, the same on every run.
struct Generator {
  uint32_t state;
  uint32_t next() { return (state = state * 1103515245 + 12345) >> 16 & 0x7FFF; }
};

std::vector<uint8_t> photograph(int number) {
  RgbImage image{PageWidth, PageHeight, std::vector<uint8_t>(size_t(ScreenBytes / 2) * 3)};
  Generator random{uint32_t(number) + 1};
  const int hue = int(random.next() % 256), slope = int(random.next() % 5) + 1;
  uint8_t* at = image.rgb.data();
  for (int y = 0; y < PageHeight; ++y)
    for (int x = 0; x < PageWidth; ++x, at += 3) {
      const int grain = int(random.next() % 20);
      at[0] = uint8_t((x * slope / 3 + hue + grain) & 0xFF);
      at[1] = uint8_t((y * 255 / 479 + grain) & 0xFF);
      at[2] = uint8_t(((x + y) * 255 / 1118 + hue / 2 + grain / 2) & 0xFF);
    }
  std::vector<uint8_t> jpeg;
  std::string error;
  if (!encodeJpeg(image, 90, jpeg, error)) {
    std::fprintf(stderr, "cannot make photograph %d: %s\n", number, error.c_str());
    std::exit(1);
  }
  return jpeg;
}

std::string longText(int number) {
  static const char* const Words[] = {"the",     "viewer", "reads", "every",    "picture",  "of",   "issue",   "and",
                                      "scrolls", "its",    "text",  "smoothly", "through",  "band", "while",   "music",
                                      "plays",   "on",     "a",     "disk",     "magazine", "from", "nineties"};
  Generator random{uint32_t(number) * 7919 + 3};
  std::string text;
  for (int line = 0; line < 1500; ++line) {
    std::string row;
    if (random.next() % 4 == 0) row += std::string("{") + "WYRGCB"[random.next() % 6] + "}";
    while (row.size() < 64) row += std::string(Words[random.next() % std::size(Words)]) + " ";
    text += row + "\n";
  }
  return text;
}

void writeOrExit(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (!writeFileBytes(path, bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
}

// The sources of `texts` texts and `pictures` pictures in `folder`, and the manifest naming them.
void writeIssueSources(const std::filesystem::path& folder, int texts, int pictures) {
  std::filesystem::create_directories(folder / "articles");
  std::filesystem::create_directories(folder / "pictures");
  std::string manifest = "font = \"font.bin\"\nintro = \"pictures/0.jpg\"\n";
  writeOrExit(folder / "font.bin", consoleFont());
  for (int text = 0; text < texts; ++text) {
    const std::string name = "articles/" + std::to_string(text) + ".txt", body = longText(text);
    if (!std::filesystem::exists(folder / name)) writeOrExit(folder / name, {body.begin(), body.end()});
    manifest += "[[article]]\ntitle = \"Article " + std::to_string(text) + "\"\nsave_name = \"A" +
                std::to_string(text) + ".TXT\"\ntext = \"" + name +
                "\"\nplacements = [ { x = 40, y = 32, picture = " + std::to_string(text + 10) + " } ]\n";
  }
  for (int picture = 0; picture < pictures; ++picture) {
    const std::string name = "pictures/" + std::to_string(picture) + ".jpg";
    if (!std::filesystem::exists(folder / name)) writeOrExit(folder / name, photograph(picture));
    manifest += "[[picture]]\nfile = \"" + name + "\"\nkind = \"jpeg\"\n";
  }
  writeOrExit(folder / "issue.toml", {manifest.begin(), manifest.end()});
}

// `folder`/tkm02.dat for an issue of `texts` long texts and `pictures` photographs, generated
// and packed when missing.
std::string generatedIssue(const std::string& folder, int texts, int pictures) {
  const std::filesystem::path archive = std::filesystem::path(folder) / ArchiveName;
  if (std::filesystem::exists(archive)) return folder;
  std::printf("generating %s (once)\n", folder.c_str());
  std::fflush(stdout);
  const std::filesystem::path sources = std::filesystem::path(GENERATED_DIR) / "sources";
  writeIssueSources(sources, texts, pictures);
  // Pack's warnings (photographs as the frame strips, for one) go to a log beside the archive.
  const std::string log = archive.string() + ".log";
  const std::string command =
      std::string(TKMTOOL_BIN) + " pack " + sources.string() + " " + archive.string() + ".new 2> " + log;
  std::filesystem::create_directories(folder);
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s (see %s)\n", command.c_str(), log.c_str());
    std::exit(1);
  }
  std::filesystem::rename(archive.string() + ".new", archive);
  return folder;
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


// True when what loadContent left in memory is what the bare decoding made.
bool sameAsDecoded(const DecodedMembers& decoded, const Backgrounds& backgrounds) {
  for (size_t text = 0; text < decoded.lines.size(); ++text)
    if (std::memcmp(ContentState.Articles[text].lines, decoded.lines[text].get(),
                    size_t(ContentState.Articles[text].lineCount) * TextLineBytes))
      return false;
  for (size_t picture = 0; picture < decoded.pictures.size(); ++picture) {
    const Picture& loaded = GraphicsState.PictureTable[picture];
    if (std::memcmp(loaded.pixels, decoded.pictures[picture].get(), size_t(loaded.width) * loaded.height * 2))
      return false;
  }
  return decoded.pictures.size() <= MenuBackgroundPicture ||
         (!std::memcmp(ReaderBandState.ReaderBackground, backgrounds.reader.data(), ScreenBytes) &&
          !std::memcmp(ReaderBandState.CleanReaderBackground, backgrounds.clean.data(), ScreenBytes));
}

struct LoadingTimes {
  PairTimes times;
  double megabytes;
  size_t pictureBytes, lineBytes;
};

// loadContent in `folder` against the bare decoding of the same members, `rounds` times each.
LoadingTimes timeLoading(const std::string& folder, const char* what, int rounds) {
  if (chdir(folder.c_str()) != 0) std::exit(1);
  std::vector<uint8_t> bytes;
  ArchiveImage archive;
  std::string error;
  if (!readFileBytes(ArchiveName, bytes, error) || !readArchiveImage(bytes, archive, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  std::vector<uint8_t> lineArea(LineAreaBytes);
  LoadingTimes result{{}, bytes.size() / 1e6, 0, 0};
  LoadingMachine machine;
  Backgrounds backgrounds;
  {
    machine.load();
    DecodedMembers decoded = decodeMembers(archive, lineArea.data(), backgrounds);
    if (!sameAsDecoded(decoded, backgrounds)) {
      std::fprintf(stderr, "%s: loadContent and the bare decoding differ\n", what);
      std::exit(1);
    }
    releaseContent();
  }
  result.times = timePair(
      [&] {
        machine.load();
        releaseContent();
      },
      [&] {
        DecodedMembers decoded = decodeMembers(archive, lineArea.data(), backgrounds);
        result.pictureBytes = decoded.pictureBytes;
        result.lineBytes = decoded.lineBytes;
      },
      rounds);
  std::printf(
      "%-14s %zu texts, %zu pictures, %6.2f MB: loadContent %9.3f ms, bare decoding %9.3f ms, "
      "ratio %.3f (goal <= 1.2)\n",
      what, archive.texts.size(), archive.pictures.size(), result.megabytes, result.times.subject * 1e3,
      result.times.reference * 1e3, result.times.ratio);
  std::fflush(stdout);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string demo = DEMO_DIR;
  if (!std::filesystem::exists(demo + "/tkm02.dat")) {
    std::fprintf(stderr, "build the demo issue first (%s/tkm02.dat)\n", demo.c_str());
    return 1;
  }
  // "--demo": the demo issue alone, without the generated issues.
  const bool demoOnly = argc > 1 && std::string(argv[1]) == "--demo";
  // First, while this process is still small: a child started from it begins with its peak.
  if (chdir(demo.c_str()) != 0) return 1;
  size_t peak = viewerPeakMemory();
  for (int run = 0; run < 2; ++run) peak = std::min(peak, viewerPeakMemory());
  const LoadingTimes demoTimes = timeLoading(demo, "demo issue", 21);
  const size_t pictureBytes = demoTimes.pictureBytes, lineBytes = demoTimes.lineBytes;
  // The blocks start-up obtains (font, two backgrounds, two fire buffers, the export buffer),
  // the stand-in machine's conventional memory and the card's 4 MiB of video memory. Both
  // stand-ins count whole here, while the viewer makes resident only the pages it uses (the two
  // frame pages and a few pages of conventional memory); the peak also holds the shared
  // libraries' resident pages.
  const size_t fixedBlocks = FontBlockBytes + 5 * ScreenBufferBytes + (1u << 20) + (4u << 20);
  const size_t reference = fixedBlocks + pictureBytes + lineBytes;
  std::printf("%-40s %9.2f MB   %-28s %9.2f MB   ratio %.3f (goal <= 1.5)\n", "peak memory of a start-up", peak / 1e6,
              "fixed blocks + decoded items", reference / 1e6, double(peak) / reference);
  std::printf("  (fixed %.2f MB, pictures %.2f MB, lines %.2f MB)\n", fixedBlocks / 1e6, pictureBytes / 1e6,
              lineBytes / 1e6);
  if (!demoOnly) {
    const std::string generated = GENERATED_DIR;
    const std::string quarter = generatedIssue(generated + "/quarter", 25, 125);
    const std::string full = generatedIssue(generated + "/full", 100, 500);
    const LoadingTimes small = timeLoading(quarter, "quarter issue", 5);
    const LoadingTimes large = timeLoading(full, "full issue", 5);
    const double megabytes = large.megabytes - small.megabytes;
    const double subjectSlope = (large.times.subject - small.times.subject) * 1e3 / megabytes;
    const double referenceSlope = (large.times.reference - small.times.reference) * 1e3 / megabytes;
    std::printf(
        "growth from the quarter to the full issue: loadContent %.2f ms per MB (goal <= 30), "
        "bare decoding %.2f ms per MB, ratio %.3f\n",
        subjectSlope, referenceSlope, subjectSlope / referenceSlope);
  }
  return 0;
}
