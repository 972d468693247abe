// Where the viewer reads or writes a file, something else may stand under the name: a FIFO (an
// open waits for the other end), a device (/dev/zero never ends), a folder. Each is one line at
// once, the run goes on where it can, and no run leaves its working files behind. The runs have a
// short time limit, so that a viewer waiting in an open fails the test instead of holding it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

constexpr int RunSeconds = 30;

// Article 0 (saved as art0.txt) opened from the menu, F2 pressed, a capture after it.
constexpr const char* ExportScript =
    "at 10 key down Enter\nat 12 key up Enter\nat 80 key down Enter\nat 82 key up Enter\n"
    "at 150 key down F2\nat 152 key up F2\nat 160 capture after.png\n";

struct Case {
  const char* what;
  std::function<void(const TestFolder&)> prepare;  // after the standard issue is written
  std::string script = ExportScript;
  std::vector<std::string> args = {"/ns"};
  std::vector<std::pair<std::string, std::string>> environment = {};
  int status = 0;
  std::string out = "OK\n";  // all of standard output
  std::string err = "";      // all of standard error
};

void fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// A regular file longer than a script may be, without its bytes on the disk.
void sparseFile(const std::string& path, uintmax_t size) {
  std::ofstream(path).close();
  fs::resize_file(path, size);
}

const std::string Exported = "tarnwick: article exported: art0.txt\n";

TEST(FileKinds, WhatStandsWhereTheViewerWantsAFile) {
  const std::vector<Case> cases = {
      {"a regular archive and save name", [](const TestFolder&) {}, ExportScript, {"/ns"}, {}, 0, "OK\n", Exported},
      {"the archive is a FIFO without a writer",
       [](const TestFolder& f) {
         fs::remove(f.file("tkm02.dat"));
         fifo(f.file("tkm02.dat"));
       },
       ExportScript,
       {"/ns"},
       {},
       1,
       "OK\ntarnwick: tkm02.dat: cannot open the archive to read the header: a FIFO, not a regular file\n"},
      {"the archive leads to /dev/zero",
       [](const TestFolder& f) {
         fs::remove(f.file("tkm02.dat"));
         fs::create_symlink("/dev/zero", f.file("tkm02.dat"));
       },
       ExportScript,
       {"/ns"},
       {},
       1,
       "OK\ntarnwick: tkm02.dat: cannot open the archive to read the header: a device, not a regular file\n"},
      {"the archive is a folder",
       [](const TestFolder& f) {
         fs::remove(f.file("tkm02.dat"));
         fs::create_directory(f.file("tkm02.dat"));
       },
       ExportScript,
       {"/ns"},
       {},
       1,
       "OK\ntarnwick: tkm02.dat: cannot open the archive to read the header: a folder, not a regular file\n"},
      {"the music is a FIFO: no music, the run goes on",
       [](const TestFolder& f) { fifo(f.file("tk_theme.xm")); },
       ExportScript,
       {},
       {},
       0,
       "Silence detected. \nOK\n",
       "tarnwick: no music: tk_theme.xm: a FIFO, not a regular file\n" + Exported},
      {"the music leads to /dev/zero",
       [](const TestFolder& f) { fs::create_symlink("/dev/zero", f.file("tk_theme.xm")); },
       ExportScript,
       {},
       {},
       0,
       "Silence detected. \nOK\n",
       "tarnwick: no music: tk_theme.xm: a device, not a regular file\n" + Exported},
      {"F2 onto a FIFO without a reader",
       [](const TestFolder& f) { fifo(f.file("art0.txt")); },
       ExportScript,
       {"/ns"},
       {},
       0,
       "OK\n",
       "tarnwick: article not exported: art0.txt: a FIFO, not a regular file\n"},
      {"F2 onto a link to a device",
       [](const TestFolder& f) { fs::create_symlink("/dev/null", f.file("art0.txt")); },
       ExportScript,
       {"/ns"},
       {},
       0,
       "OK\n",
       "tarnwick: article not exported: art0.txt: a device, not a regular file\n"},
      {"a capture onto a FIFO",
       [](const TestFolder& f) { fifo(f.file("after.png")); },
       ExportScript,
       {"/ns"},
       {},
       0,
       "OK\n",
       Exported + "tarnwick: capture after.png: cannot create after.png: a FIFO, not a regular file\n"},
      {"the script is a folder",
       [](const TestFolder& f) { fs::create_directory(f.file("s")); },
       "",
       {"/ns"},
       {{"TARNWICK_SCRIPT", "s"}},
       2,
       "",
       "tarnwick: TARNWICK_SCRIPT: cannot read s: a folder, not a regular file\n"},
      {"the script is /dev/zero",
       [](const TestFolder&) {},
       "",
       {"/ns"},
       {{"TARNWICK_SCRIPT", "/dev/zero"}},
       2,
       "",
       "tarnwick: TARNWICK_SCRIPT: cannot read /dev/zero: a device, not a regular file\n"},
      {"the script is a FIFO without a writer",
       [](const TestFolder& f) { fifo(f.file("s")); },
       "",
       {"/ns"},
       {{"TARNWICK_SCRIPT", "s"}},
       2,
       "",
       "tarnwick: TARNWICK_SCRIPT: cannot read s: a FIFO, not a regular file\n"},
      {"the script is longer than 16 MiB",
       [](const TestFolder& f) { sparseFile(f.file("s"), (16u << 20) + 1); },
       "",
       {"/ns"},
       {{"TARNWICK_SCRIPT", "s"}},
       2,
       "",
       "tarnwick: TARNWICK_SCRIPT: cannot read s: longer than the 16 MiB a script may be\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    writeIssue(folder.path, standardIssue());
    fs::create_directory(folder.file("tmp"));
    c.prepare(folder);
    ViewerRun run{folder.path, c.script, "", c.args, c.environment, RunSeconds};
    run.environment.push_back({"TMPDIR", folder.file("tmp")});
    const ViewerResult result = runViewer(run);
    EXPECT_FALSE(result.timedOut) << "the viewer waited";
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(fs::is_empty(folder.file("tmp"))) << "working files left behind";
  }
}

// A capture, like F2's export, never replaces the viewer's own files and never leaves the current
// folder: one line each, everything left as it was, and the run goes on to its next capture.
TEST(FileKinds, CapturesStayInTheFolderAndOffTheViewersFiles) {
  constexpr const char* Own = "is a file the viewer uses itself";
  constexpr const char* Leaves = "leaves the current folder";
  struct Refused {
    std::string name;
    const char* reason;
    std::function<void(const std::string& folder)> prepare = [](const std::string&) {};
  };
  const std::vector<Refused> cases = {
      {"tkm02.dat", Own},
      {"TK_THEME.XM", Own},
      {"./Tkm02.Dat", Own},
      {"temp2", Own},
      {"intro.bmp", Own},
      {"shot.png", Own, [](const std::string& f) { fs::create_symlink("tkm02.dat", f + "/shot.png"); }},
      {"hard.png", Own, [](const std::string& f) { fs::create_hard_link(f + "/tkm02.dat", f + "/hard.png"); }},
      {"../x.png", Leaves},
      {"sub/../../x.png", Leaves},
      {"/tmp/x.png", Leaves},
      {"out/x.png", Leaves, [](const std::string& f) { fs::create_directory_symlink("..", f + "/out"); }},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder outer;
    const std::string inside = outer.file("issue");
    fs::create_directory(inside);
    writeIssue(inside, standardIssue());
    c.prepare(inside);
    const std::string archive = readFile(inside + "/tkm02.dat");
    const ViewerResult result = runViewer(
        {inside, "at 0 capture " + c.name + "\nat 1 capture next.png\nat 2 quit\n", "", {"/ns"}, {}, RunSeconds});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "tarnwick: capture " + c.name + ": " + c.reason + "\n");
    EXPECT_EQ(readFile(inside + "/tkm02.dat"), archive);
    EXPECT_FALSE(fs::exists(outer.file("x.png")));
    EXPECT_TRUE(readCapture(inside + "/next.png").ok) << "the run goes on";
  }
  // A folder below the current one is the current folder's too.
  TestFolder folder;
  writeIssue(folder.path, standardIssue());
  fs::create_directory(folder.file("shots"));
  const ViewerResult result =
      runViewer({folder.path, "at 0 capture shots/a.png\nat 1 quit\n", "", {"/ns"}, {}, RunSeconds});
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(readCapture(folder.file("shots/a.png")).ok);
}

// Whatever stood under a refused name is still there, as it was.
TEST(FileKinds, ARefusedExportLeavesTheFifoAsItWas) {
  TestFolder folder;
  writeIssue(folder.path, standardIssue());
  fifo(folder.file("art0.txt"));
  const ViewerResult result = runViewer({folder.path, ExportScript, "", {"/ns"}, {}, RunSeconds});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_fifo(folder.file("art0.txt")));
  EXPECT_TRUE(readCapture(folder.file("after.png")).ok) << "the reader runs on";
}

// Standard output and error lead into a pipe nobody reads any more: every line the viewer writes
// fails, and it runs to its normal end instead of dying of SIGPIPE.
TEST(FileKinds, APipeWhoseReaderHasGoneIsAFailedWrite) {
  TestFolder folder;
  writeIssue(folder.path, standardIssue());
  ViewerRun run{folder.path, ExportScript, "", {"/ns"}, {}, RunSeconds};
  run.readerGone = true;
  const ViewerResult result = runViewer(run);
  EXPECT_EQ(result.signal, 0) << strsignal(result.signal);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(folder.file("art0.txt")).size(), 3u * 130) << "the export went on";
}

// A termination signal at a point the test chooses (the export's file has been written), in every
// screen state the run passes: the normal shutdown, 128 + N, no working files.
TEST(FileKinds, TerminationSignalsInTheReaderEndThroughTheShutdown) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    TestFolder folder;
    writeIssue(folder.path, standardIssue());
    fs::create_directory(folder.file("tmp"));
    ViewerRun run{
        folder.path, std::string(ExportScript) + "at 1000000 quit\n", "", {"/ns"}, {{"TMPDIR", folder.file("tmp")}},
        RunSeconds};
    run.signal = signal;
    run.signalAfter = "art0.txt";
    const ViewerResult result = runViewer(run);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_FALSE(result.machineCheckFailed()) << result.err;
    EXPECT_TRUE(fs::is_empty(folder.file("tmp"))) << "working files left behind";
  }
}

}  // namespace
