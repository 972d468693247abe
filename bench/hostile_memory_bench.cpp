// Peak memory of hostile runs: the viewer (headless) and tkmtool bmp on pictures whose frame
// header claims a huge size, as ratios against the same run on the demo issue and on its intro
// picture. The size limit refuses them from the header, so they should cost about what
// the reference costs; a picture at the limit shows what the largest picture allowed costs.
// Then the tools that read a whole archive, on the demo issue made a 2 GiB sparse file: they read
// it by its blocks, so it should cost what the demo issue itself costs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

using Bytes = std::vector<uint8_t>;

void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The peak resident size of the command, in KiB, and its exit status.
struct Peak {
  long kibibytes;
  int status;
};

Peak peakOf(const std::string& folder, std::vector<std::string> arguments) {
  std::fflush(stdout);  // or the child's copy of the buffer goes out again
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
    setenv("TARNWICK_VIDEO", "headless", 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void report(const char* what, Peak peak, Peak reference) {
  std::printf("%-52s %8ld KiB  status %3d  %6.2f x the reference\n", what, peak.kibibytes, peak.status,
              double(peak.kibibytes) / double(reference.kibibytes));
}

Bytes readBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The issue with the member of `picture` (or the intro, for -1) replaced.
void writeIssueWith(const TestFolder& folder, const ArchiveImage& issue, int picture, const Bytes& member) {
  ArchiveImage image = issue;
  (picture < 0 ? image.intro : image.pictures[picture].bytes) = member;
  writeBytes(folder.file("tkm02.dat"), writeArchive(image));
}

}  // namespace

int main() {
  ArchiveImage demo;
  std::string error;
  if (!readArchiveImage(readBytes(DEMO_DIR "/tkm02.dat"), demo, error)) {
    std::fprintf(stderr, "the demo issue: %s\n", error.c_str());
    return 1;
  }
  int picture = 0;
  while (picture < int(demo.pictures.size()) && demo.pictures[picture].kind != JpegPicture) ++picture;
  if (picture == int(demo.pictures.size())) {
    std::fprintf(stderr, "the demo issue has no JPEG picture\n");
    return 1;
  }
  const Bytes& jpeg = demo.pictures[picture].bytes;
  const std::string name = "viewer, picture " + std::to_string(picture);
  TestFolder folder;
  const std::vector<std::string> viewer = {TARNWICK_BIN, "/ns"};

  writeBytes(folder.file("tkm02.dat"), writeArchive(demo));
  const Peak reference = peakOf(folder.path, viewer);
  std::printf("%-52s %8ld KiB  status %3d\n", "viewer, the demo issue (the reference)", reference.kibibytes,
              reference.status);
  for (auto [width, height] : {std::pair<uint16_t, uint16_t>{65500, 65500}, {16000, 16000}}) {
    writeIssueWith(folder, demo, picture, withFrameSize(jpeg, width, height));
    const std::string what = name + " claiming " + std::to_string(width) + "x" + std::to_string(height);
    report(what.c_str(), peakOf(folder.path, viewer), reference);
  }
  writeIssueWith(folder, demo, picture, jpegMember(flatImage(4096, 4096, {0x40, 0x80, 0xC0})));
  report((name + " of 4096x4096, at the limit").c_str(), peakOf(folder.path, viewer), reference);

  writeBytes(folder.file("in.jpg"), demo.intro);
  const Peak bmpReference = peakOf(folder.path, {TKMTOOL_BIN, "bmp", "in.jpg", "out.bmp"});
  std::printf("%-52s %8ld KiB  status %3d\n", "tkmtool bmp, the demo's intro (the reference)", bmpReference.kibibytes,
              bmpReference.status);
  writeBytes(folder.file("in.jpg"), withFrameSize(demo.intro, 65500, 65500));
  report("tkmtool bmp, intro claiming 65500x65500", peakOf(folder.path, {TKMTOOL_BIN, "bmp", "in.jpg", "out.bmp"}),
         bmpReference);

  writeBytes(folder.file("tkm02.dat"), writeArchive(demo));
  writeBytes(folder.file("sparse.dat"), writeArchive(demo));
  if (truncate(folder.file("sparse.dat").c_str(), off_t(2) << 30) != 0) {
    std::perror("sparse.dat");
    return 1;
  }
  struct Tool {
    const char* command;
    const char* output;  // the folder it makes, or null
  };
  for (const Tool& tool : {Tool{"list", nullptr}, Tool{"check", nullptr}, Tool{"unpack", "out-unpack"},
                           Tool{"html", "out-html"}, Tool{"text", "out-text"}}) {
    auto arguments = [&](const char* archive) {
      std::vector<std::string> list = {TKMTOOL_BIN, tool.command, archive};
      if (tool.output) list.push_back(tool.output);
      return list;
    };
    auto clear = [&] {
      if (tool.output) std::filesystem::remove_all(folder.file(tool.output));
    };
    const Peak toolReference = peakOf(folder.path, arguments("tkm02.dat"));
    clear();
    const Peak sparse = peakOf(folder.path, arguments("sparse.dat"));
    clear();
    std::printf("%-52s %8ld KiB  status %3d\n", ("tkmtool " + std::string(tool.command) + ", the demo issue").c_str(),
                toolReference.kibibytes, toolReference.status);
    report(("tkmtool " + std::string(tool.command) + ", the demo as a 2 GiB sparse file").c_str(), sparse,
           toolReference);
  }
  return 0;
}
