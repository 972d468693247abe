// What tkmtool leaves when it is stopped or refuses: nothing of its own but a whole output. A
// termination signal comes at a chosen system call (strace injects it there), memory runs out
// under a chosen address-space limit, and hostile inputs (a missing TMPDIR, empty paths, devices
// and FIFOs where files belong, files past their limits) get one line and status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

bool haveStrace() { return runCommand("command -v strace >/dev/null 2>&1 && echo yes").output == "yes\n"; }

// Every name in `folder`, hidden ones too, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file under `folder` with its size, as "name size" lines.
std::string treeOf(const std::string& folder) {
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    lines.push_back(fs::relative(entry.path(), folder).string() + " " +
                    (entry.is_regular_file() ? std::to_string(entry.file_size()) : "folder"));
  std::sort(lines.begin(), lines.end());
  std::string tree;
  for (const std::string& line : lines) tree += line + "\n";
  return tree;
}

// A folder with the standard issue as tkm02.dat, its issue folder "issue", and an empty TMPDIR.
struct Workshop {
  TestFolder folder;
  Workshop() {
    writeIssue(folder.path, standardIssue());
    fs::create_directories(folder.file("tmp"));
    EXPECT_EQ(run("unpack tkm02.dat issue").status, 0);
  }
  // tkmtool in the folder with TMPDIR set to its tmp, after `prefix` (a wrapper such as strace).
  ToolResult run(const std::string& arguments, const std::string& prefix = "") const {
    return runCommand("cd '" + folder.path + "' && TMPDIR='" + folder.file("tmp") + "' " + prefix + " " + TKMTOOL_BIN +
                      " " + arguments + " 2>&1");
  }
};

// The output `target` of a finished run of `arguments`, as a tree (empty for a file or nothing).
std::string wholeOutput(const std::string& arguments, const std::string& target) {
  Workshop shop;
  EXPECT_EQ(shop.run(arguments).status, 0) << arguments;
  return fs::is_directory(shop.folder.file(target)) ? treeOf(shop.folder.file(target)) : "";
}

TEST(ToolScratch, TerminationSignalsLeaveNothingButAWholeOutput) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* arguments;
    const char* target;  // what the run makes
    const char* point;   // the system call the signal comes with, and which of them
    const char* signal;
  };
  const Case cases[] = {
      // The standard issue's load writes its working files (in memory) 125 times; then come the pages.
      {"html tkm02.dat web", "web", "write:when=3", "SIGTERM"},   // while the issue loads
      {"html tkm02.dat web", "web", "mkdir:when=1", "SIGTERM"},   // as the scratch folder is made
      {"html tkm02.dat web", "web", "write:when=140", "SIGINT"},  // among the pages
      {"html tkm02.dat web", "web", "mkdir:when=2", "SIGHUP"},    // the pictures' folder
      {"html tkm02.dat web", "web", "rename:when=1", "SIGTERM"},  // as the edition takes its name
      {"text tkm02.dat txt", "txt", "mkdir:when=1", "SIGHUP"},
      {"text tkm02.dat txt", "txt", "write:when=140", "SIGTERM"},
      {"unpack tkm02.dat again", "again", "write:when=4", "SIGINT"},
      {"unpack tkm02.dat again", "again", "openat:when=30", "SIGTERM"},  // while pack's reading checks it
      {"pack issue new.dat", "new.dat", "write:when=1", "SIGTERM"},      // the archive written, not in place
      {"pack issue new.dat", "new.dat", "fsync:when=1", "SIGHUP"},
      // The folders made above DIR go with it.
      {"html tkm02.dat n1/n2/web", "n1", "write:when=140", "SIGINT"},
      {"text tkm02.dat n1/n2/txt", "n1", "mkdir:when=1", "SIGTERM"},  // as the first of them is made
      {"text tkm02.dat n1/n2/txt", "n1", "mkdir:when=2", "SIGHUP"},
      {"unpack tkm02.dat n1/n2/again", "n1", "write:when=4", "SIGTERM"},
      {"check tkm02.dat", "", "read:when=8", "SIGINT"},
      {"check issue", "", "read:when=40", "SIGTERM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " with " + c.signal + " at " + c.point);
    Workshop shop;
    const std::vector<std::string> before = namesIn(shop.folder.path);
    const std::string syscall = std::string(c.point).substr(0, std::string(c.point).find(':'));
    const ToolResult run = shop.run(c.arguments, "strace -f -qq -o /dev/null -e trace=" + syscall +
                                                     " -e inject=" + c.point + ":signal=" + c.signal);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_TRUE(namesIn(shop.folder.file("tmp")).empty());
    std::vector<std::string> after = namesIn(shop.folder.path);
    if (std::string(c.target).empty() || !fs::exists(shop.folder.file(c.target))) {
      EXPECT_EQ(after, before);
      continue;
    }
    // The output appeared: then whole, as a run to its end makes it.
    after.erase(std::find(after.begin(), after.end(), std::string(c.target)));
    EXPECT_EQ(after, before);
    if (fs::is_directory(shop.folder.file(c.target))) {
      EXPECT_EQ(treeOf(shop.folder.file(c.target)), wholeOutput(c.arguments, c.target));
    }
  }
}

// Every file or folder a tool makes lies in the folder it was given: none in /tmp or TMPDIR, no
// unnamed temporary file (the conversions work in memory), as strace sees the calls.
TEST(ToolScratch, NothingIsMadeOutsideTheGivenFolders) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  for (const char* arguments : {"html tkm02.dat web", "text tkm02.dat txt", "unpack tkm02.dat again",
                                "pack issue new.dat", "check tkm02.dat", "check issue"}) {
    SCOPED_TRACE(arguments);
    Workshop shop;
    const std::string trace = shop.folder.file("trace");
    // LeakSanitizer cannot work under ptrace: the sanitizer build checks for leaks elsewhere.
    const ToolResult run = shop.run(arguments, "LSAN_OPTIONS=detect_leaks=0 strace -f -qq -o '" + trace +
                                                   "' -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat");
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream calls(trace);
    for (std::string line; std::getline(calls, line);) {
      const bool makes = line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos ||
                         line.find("O_CREAT") != std::string::npos || line.find("mkdir") != std::string::npos ||
                         line.find("rename") != std::string::npos;
      if (!makes) continue;
      EXPECT_EQ(line.find("O_TMPFILE"), std::string::npos) << line;
      const size_t name = line.find('"');
      ASSERT_NE(name, std::string::npos) << line;
      EXPECT_NE(line[name + 1], '/') << "outside the folder: " << line;
      EXPECT_EQ(line.find("../"), std::string::npos) << line;
    }
    EXPECT_TRUE(namesIn(shop.folder.file("tmp")).empty());
  }
}

// An issue whose 4096x4096 picture needs far more memory for its web page (its pixels widened and
// encoded) than for its load: under a limit between the two, memory runs out while the edition is
// being written.
TEST(ToolScratch, RunningOutOfMemoryLeavesNothing) {
  TestIssue issue = standardIssue();
  issue.pictures[30] = {CompressedBmpPicture, flatImage(4096, 4096, {0x20, 0x40, 0x60})};
  issue.articles[0].placements = {{0, 0, 30}};
  Workshop shop;
  writeIssue(shop.folder.path, issue);
  const std::string limit = "ulimit -v 100000;";  // KiB of address space
  // A build that needs more address space for itself (a sanitizer's shadow memory) can't be tested so.
  if (shop.run("text tkm02.dat txt", limit).status != 0) GTEST_SKIP() << "this build does not load under the limit";
  const std::vector<std::string> before = namesIn(shop.folder.path);
  const ToolResult run = shop.run("html tkm02.dat web", limit);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("tkmtool html: not enough memory"), std::string::npos) << run.output;
  EXPECT_EQ(namesIn(shop.folder.path), before);
  EXPECT_TRUE(namesIn(shop.folder.file("tmp")).empty());
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void replaceInManifest(const std::string& folder, const std::string& from, const std::string& to) {
  std::string manifest = readText(folder + "/issue.toml");
  size_t at = manifest.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  writeText(folder + "/issue.toml", manifest.replace(at, from.size(), to));
}

TEST(ToolScratch, HostileInputsGetOneLine) {
  Workshop shop;
  const std::string& here = shop.folder.path;
  ASSERT_EQ(mkfifo(shop.folder.file("fifo.dat").c_str(), 0600), 0);
  std::vector<uint8_t> archive = buildArchive(standardIssue());
  {
    // The intro member replaced by bytes that are no JPEG: the viewer refuses the archive.
    std::vector<uint8_t> bytes = buildArchive(standardIssue());
    const std::string noJpeg = "not JPEG";
    const uint32_t introOffset = bytes[52] | bytes[53] << 8 | bytes[54] << 16 | uint32_t(bytes[55]) << 24;
    std::copy(noJpeg.begin(), noJpeg.end(), bytes.begin() + HeaderBytes + introOffset);
    writeText(shop.folder.file("nojpeg.dat"), std::string(bytes.begin(), bytes.end()));
  }
  // A picture that is a link to /dev/zero, and a manifest past its limit (in comment lines).
  fs::copy(shop.folder.file("issue"), shop.folder.file("zero"), fs::copy_options::recursive);
  const std::string manifest = readText(shop.folder.file("issue/issue.toml"));
  const size_t file = manifest.find("file = \"pictures/") + 8;
  const std::string picture = manifest.substr(file, manifest.find('"', file) - file);
  fs::remove(shop.folder.file("zero/" + picture));
  fs::create_symlink("/dev/zero", shop.folder.file("zero/" + picture));
  // An article text past its limit, as a sparse file of 5 MiB.
  fs::copy(shop.folder.file("issue"), shop.folder.file("long"), fs::copy_options::recursive);
  const size_t text = manifest.find("text = \"articles/") + 8;
  const std::string article = manifest.substr(text, manifest.find('"', text) - text);
  fs::resize_file(shop.folder.file("long/" + article), 5 << 20);
  fs::copy(shop.folder.file("issue"), shop.folder.file("huge"), fs::copy_options::recursive);
  std::string comments;
  while (comments.size() <= 1 << 20) comments += "# a comment line of the manifest, again and again\n";
  writeText(shop.folder.file("huge/issue.toml"), comments + manifest);
  fs::copy(shop.folder.file("issue"), shop.folder.file("nul"), fs::copy_options::recursive);
  replaceInManifest(shop.folder.file("nul"), "save_name = \"art0.txt\"", "save_name = \"ar\\u0000t0.txt\"");

  {
    // A JPEG member of more than 64 MiB (its picture, then zeros): unpack keeps it as it is stored,
    // and pack's reading check refuses the file.
    ArchiveImage image;
    std::string error;
    ASSERT_TRUE(readArchiveImage(archive, image, error)) << error;
    image.pictures[1].bytes.resize(image.pictures[1].bytes.size() + (65u << 20));
    const std::vector<uint8_t> bytes = writeArchive(image);
    writeText(shop.folder.file("big.dat"), std::string(bytes.begin(), bytes.end()));
  }
  fs::create_symlink("nowhere", shop.folder.file("dangling"));
  fs::create_directories(shop.folder.file("real/sub"));
  fs::create_directory_symlink("real/sub", shop.folder.file("lnk"));
  const std::string longest(255, 'n');  // the longest name a folder may have

  struct Case {
    std::string arguments;
    int status;
    std::string line;  // a line the output holds
  };
  const std::vector<Case> cases = {
      {"TMPDIR=/nowhere/at/all tkmtool pack issue a.dat", 0, "tkmtool pack: wrote a.dat"},
      {"TMPDIR=/nowhere/at/all tkmtool check issue", 0, "issue: 0 errors"},
      {"TMPDIR=/nowhere/at/all tkmtool check tkm02.dat", 0, "tkm02.dat: 0 errors"},
      {"TMPDIR=/nowhere/at/all tkmtool text tkm02.dat t", 0, ""},
      {"tkmtool html '' w", 1, "tkmtool html: '' (an empty path): no such file"},
      {"tkmtool html tkm02.dat ''", 1, "tkmtool html: '' (an empty path): not a folder name"},
      {"tkmtool html --music '' tkm02.dat w", 1, "tkmtool html: --music '' (an empty path): no module"},
      {"tkmtool text '' w", 1, "tkmtool text: '' (an empty path): no such file"},
      {"tkmtool text tkm02.dat ''", 1, "tkmtool text: '' (an empty path): not a folder name"},
      {"tkmtool unpack tkm02.dat ''", 1, "tkmtool unpack: '' (an empty path): not a folder name"},
      {"tkmtool pack '' a.dat", 1, "'' (an empty path): not a folder"},
      {"tkmtool pack issue ''", 1, "tkmtool pack: '' (an empty path): not a file name"},
      {"tkmtool list ''", 1, "tkmtool: '' (an empty path): no such file"},
      {"tkmtool html tkm02.dat tkm02.dat/web", 1, "tkmtool html: "},
      {"tkmtool list /dev/zero", 1, "tkmtool: /dev/zero: not a regular file"},
      {"tkmtool check /dev/zero", 1, "/dev/zero: error: not a regular file"},
      {"tkmtool unpack /dev/zero u", 1, "tkmtool unpack: /dev/zero: not a regular file"},
      {"tkmtool html /dev/zero w", 1, "tkmtool html: /dev/zero: not a regular file"},
      {"tkmtool text fifo.dat w", 1, "tkmtool text: fifo.dat: not a regular file"},
      {"tkmtool check fifo.dat", 1, "fifo.dat: error: not a regular file"},
      {"tkmtool html --music /dev/zero tkm02.dat w", 1, "tkmtool html: /dev/zero: not a regular file"},
      {"tkmtool pack zero z.dat", 1, "zero/" + picture + ": not a regular file"},
      {"tkmtool pack huge h.dat", 1, "more than 1048576 bytes, the limit for a manifest"},
      {"tkmtool pack long l.dat", 1, article + ": more than 4194304 bytes, the limit for an article text"},
      // What the viewer refuses, the editions refuse too.
      {"tkmtool html nojpeg.dat w", 1, "tkmtool html: nojpeg.dat: the viewer stops: Not a JPEG file"},
      {"tkmtool text nojpeg.dat w", 1, "tkmtool text: nojpeg.dat: the viewer stops: Not a JPEG file"},
      // A failure after the folder was begun leaves none of its parents either.
      {"tkmtool html --music fifo.dat tkm02.dat n1/n2/w", 1, "fifo.dat: not a regular file"},
      {"tkmtool unpack big.dat n1/n2/u", 1,
       "tkmtool unpack: the archive cannot be written as an issue folder: picture 1: n1/n2/u/pictures/001.member: more "
       "than 67108864 bytes"},
      {"tkmtool text tkm02.dat dangling", 1, "tkmtool text: dangling: a link to nowhere, which does not exist"},
      {"tkmtool unpack tkm02.dat dangling/u", 1, "tkmtool unpack: dangling: a link to nowhere, which does not exist"},
      {"tkmtool pack nul n.dat", 0,
       "warning: article 0: the save name holds U+0000, where it ends: F2 saves the article as \"ar\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::vector<std::string> before = namesIn(here);
    std::string command = c.arguments;
    command.replace(command.find("tkmtool"), 7, TKMTOOL_BIN);
    const ToolResult run = runCommand("cd '" + here + "' && timeout 60 env " + command + " 2>&1");
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    if (c.status != 0) { EXPECT_EQ(namesIn(here), before) << run.output; }
    EXPECT_EQ(run.output.find("/."), std::string::npos) << "a scratch name: " << run.output;
  }
  // Names the file system takes: ".." as it resolves it (beside the folder lnk leads to), a name
  // of 255 bytes, a link to an empty folder (the edition goes where it leads, the link stays).
  fs::create_directory(shop.folder.file("empty"));
  fs::create_directory_symlink("empty", shop.folder.file("to-empty"));
  for (const std::string& dir : {std::string("lnk/../out"), longest, std::string("to-empty")}) {
    SCOPED_TRACE(dir);
    const ToolResult run = shop.run("text tkm02.dat " + dir);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(shop.folder.file(dir + "/index.txt")));
  }
  EXPECT_TRUE(fs::exists(shop.folder.file("real/out/index.txt")));
  EXPECT_FALSE(fs::exists(shop.folder.file("out")));
  EXPECT_TRUE(fs::is_symlink(shop.folder.file("to-empty")));
}

}  // namespace
