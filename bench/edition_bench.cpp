// The time `tkmtool html` takes to write the web edition against `tkmtool unpack` of the same
// archive, measured in the same run and printed as ratios, and the size of the edition's folder
// against the archive's: for the demo issue (with its music rendered, and without music) and for a
// full-capacity issue (100 articles of 300 lines, 500 pictures, 30 placements per article) that
// this program generates and packs with tkmtool.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/png_files.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

void run(const std::string& command) {
  if (std::system((command + " > /dev/null").c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// One timed run of `command` writing into the fresh folder `out`.
double timed(const std::string& command, const fs::path& out) {
  fs::remove_all(out);
  const auto start = Clock::now();
  run(command);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

uintmax_t folderBytes(const fs::path& folder) {
  uintmax_t bytes = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

// Both commands in turn `rounds` times; the fastest of each and the median ratio of the rounds.
void compare(const char* label, const std::string& archive, const fs::path& work, int rounds) {
  const fs::path out = work / "out";
  std::vector<double> ratios;
  double html = 1e30, unpack = 1e30;
  uintmax_t edition = 0;
  for (int r = 0; r < rounds; ++r) {
    // The warnings html gives (check's) go, so that the figures stand alone.
    const double h = timed(std::string(TKMTOOL_BIN) + " html '" + archive + "' '" + out.string() + "' 2>/dev/null", out);
    edition = folderBytes(out);
    const double u = timed(std::string(TKMTOOL_BIN) + " unpack '" + archive + "' '" + out.string() + "'", out);
    html = std::min(html, h), unpack = std::min(unpack, u);
    ratios.push_back(h / u);
  }
  std::nth_element(ratios.begin(), ratios.begin() + rounds / 2, ratios.end());
  const uintmax_t bytes = fs::file_size(archive);
  std::printf("%-30s html %8.1f ms  unpack %8.1f ms  ratio %.2f   edition %8.1f KB = %5.2f x the archive (%.1f KB)\n",
              label, html * 1e3, unpack * 1e3, ratios[rounds / 2], edition / 1024.0, double(edition) / bytes,
              bytes / 1024.0);
}

void writeText(const fs::path& path, const std::string& text) {
  std::string error;
  if (!writeFileBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
}

void writePicture(const fs::path& path, int width, int height, int seed) {
  RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgb[3 * (size_t(y) * width + x)];
      p[0] = uint8_t(x * 3 + seed), p[1] = uint8_t(y * 5 + seed * 7), p[2] = uint8_t((x ^ y) + seed * 13);
    }
  std::vector<uint8_t> png;
  std::string error;
  if (!encodePng(image, png, error) || !writeFileBytes(path, png, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
}

// Every capacity of the format used: 100 articles, 500 pictures of both kinds, 30 placements each.
std::string fullCapacityArchive(const fs::path& work) {
  const fs::path issue = work / "full";
  fs::create_directories(issue / "articles");
  fs::create_directories(issue / "pictures");
  std::vector<uint8_t> font(4096);
  for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t((i / 16) * 37 + i % 16 * 11);
  std::string error;
  writeFileBytes(issue / "font.bin", font, error);
  writePicture(issue / "intro.png", PageWidth, PageHeight, 1);
  std::string manifest = "font = \"font.bin\"\nintro = \"intro.png\"\n";
  const char colours[] = "BCDGNRWYbcdgrwy";
  for (int a = 0; a < 100; ++a) {
    std::string text;
    for (int line = 0; line < 300; ++line) {
      text += "{" + std::string(1, colours[(a + line) % 15]) + "}Line " + std::to_string(line) + " of article " +
              std::to_string(a) + ": the quick brown fox jumps over the lazy dog {W}again\n";
    }
    const std::string name = "articles/" + std::to_string(a) + ".txt";
    writeText(issue / name, text);
    manifest += "\n[[article]]\ntitle = \"ARTICLE " + std::to_string(a) + "\"\nsave_name = \"ART" + std::to_string(a) +
                ".TXT\"\ntext = \"" + name + "\"\nplacements = [";
    for (int k = 0; k < 30; ++k)
      manifest += std::string(k ? ", " : "") + "{ x = " + std::to_string(k % 8 * 70) +
                  ", y = " + std::to_string(k * 150) + ", picture = " + std::to_string(10 + (a * 30 + k) % 490) + " }";
    manifest += "]\n";
  }
  for (int p = 0; p < 500; ++p) {
    const int width = p == 9 ? 640 : (p == 27 || p == 28) ? 640 : 64;
    const int height = p == 9 ? 480 : p == 27 ? 20 : p == 28 ? 80 : 48;
    const std::string name = "pictures/" + std::to_string(p) + ".png";
    writePicture(issue / name, width, height, p);
    manifest += "\n[[picture]]\nfile = \"" + name + "\"\nkind = \"" + (p % 2 ? "jpeg" : "bmp") + "\"\n";
  }
  writeText(issue / "issue.toml", manifest);
  const std::string archive = (work / "full.dat").string();
  run(std::string(TKMTOOL_BIN) + " pack '" + issue.string() + "' '" + archive + "'");
  return archive;
}

}  // namespace

int main() {
  const std::string demo = DEMO_DIR "/tkm02.dat";
  if (!fs::exists(demo)) {
    std::fprintf(stderr, "build the demo issue first (%s)\n", demo.c_str());
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("edition-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::copy_file(demo, work / "demo.dat");  // no music beside this copy
  const std::string full = fullCapacityArchive(work);
  compare("demo issue, music rendered", demo, work, 5);
  compare("demo issue, no music", (work / "demo.dat").string(), work, 5);
  compare("full-capacity issue", full, work, 3);
  fs::remove_all(work);
  return 0;
}
