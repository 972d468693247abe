// The command line, and start-up and shutdown of the real viewer run headless on configured cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_image.h"

#include "display/video_mode.h"
#include "input/input.h"
#include "process/termination.h"
#include "process/working_files.h"
#include "shell/startup.h"
#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

TEST(CommandLineTest, KeywordMatch) {
  struct Case {
    const char* argument;
    const char* keyword;
    bool match;
  };
  const Case cases[] = {
      {"/", "/h", true},      {"-", "-h", true},      {"/h", "/h", true},  {"/H", "/h", true},
      {"-H", "-h", true},     {"/?", "/?", true},     {"-", "-?", true},   {"/n", "/ns", true},
      {"/NS", "/ns", true},   {"/Ns", "/ns", true},   {"/m", "/m1", true}, {"/M1", "/m1", true},
      {"/nsx", "/ns", false}, {"/m12", "/m1", false}, {"", "/h", false},   {nullptr, "/h", false},
      {"-", "/h", false},     {"h", "/h", false},     {"/x", "/h", false}, {"/hh", "/h", false},
      {"\\h", "/h", false},   {"/\xC8", "/h", false},  // only A-Z fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchKeyword(c.argument, c.keyword), c.match)
        << (c.argument ? c.argument : "(absent)") << " against " << c.keyword;
}

TEST(CommandLineTest, Options) {
  struct Case {
    std::vector<const char*> args;
    bool sound, oneMegabyte;
  };
  const Case cases[] = {
      {{}, true, false},
      {{"/ns"}, false, false},
      {{"/n"}, false, false},
      {{"/nsx"}, true, false},
      {{"/m1", "/ns"}, false, true},
      {{"/NS", "/M1"}, false, true},
      {{"/ns", "/h"}, false, false},  // help counts only first
      {{"x", "/ns"}, false, false},
      {{"x", "y", "/ns"}, true, false},  // a third argument is ignored
      {{"/ns", "/ns"}, false, false},
      {{"/m1", "x", "/ns"}, true, true},
  };
  for (const Case& c : cases) {
    TimerState = {};
    VideoModeState = {};
    std::vector<char*> argv{const_cast<char*>("tarnwick")};
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    readCommandLine(int(argv.size()), argv.data());
    std::string what;
    for (const char* arg : c.args) what += std::string(arg) + " ";
    EXPECT_EQ(TimerState.SoundEnabled == 1, c.sound) << what;
    EXPECT_EQ(VideoModeState.OneMegabyteMode, c.oneMegabyte) << what;
  }
  TimerState = {};
  VideoModeState = {};
}

constexpr const char* HelpScreen =
    " [Tarnwick] Issue #02\n"
    " \n"
    " /h /? -h -?       this screen\n"
    " /ns               no sound\n"
    " /m1               use 1 Mb of video memory\n"
    " \n";

// A folder with the standard issue; runs get their own temporary directory inside it, so that a
// test can see that the working files are gone afterwards.
class ViewerStartTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(folder.file("tmp")); }

  ViewerResult run(std::vector<std::string> args, std::string card = "", std::string script = "at 1 quit\n") {
    ViewerRun viewer{folder.path, script, card, std::move(args), {{"TMPDIR", folder.file("tmp")}}};
    ViewerResult result = runViewer(viewer);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_FALSE(result.machineCheckFailed()) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("tmp"))) << "working files left behind";
    for (const char* name : {"temp", "temp2", "intro.bmp"})
      EXPECT_FALSE(std::filesystem::exists(folder.file(name))) << name;
    return result;
  }

  TestFolder folder;
};

TEST_F(ViewerStartTest, HelpScreen) {
  const std::vector<std::vector<std::string>> helpArgs = {{"/h"}, {"/"}, {"-"}, {"-?"}, {"/?"}, {"/H", "/ns"}};
  for (const auto& args : helpArgs) {
    ViewerResult result = run(args);
    EXPECT_EQ(result.out, HelpScreen) << args[0];  // and no device line: the music never started
    EXPECT_EQ(result.status, 1) << args[0];
  }
}

// --help and --version answer at once with status 0, on either host and with a display or without;
// the machine never starts (no device line, no wait). Only the first argument counts.
TEST_F(ViewerStartTest, LongOptionsAnswerWithoutStarting) {
  struct Case {
    std::vector<std::string> args;
    const char* video;  // TARNWICK_VIDEO
    std::string out;    // the start of standard output
    int status;
  };
  const std::vector<Case> cases = {
      {{"--help"}, "headless", HelpScreen, 0},
      {{"--help", "/ns"}, "", HelpScreen, 0},
      {{"--version"}, "headless", "tarnwick " TARNWICK_VERSION "\n", 0},
      {{"--version"}, "", "tarnwick " TARNWICK_VERSION "\n", 0},
      {{"/ns", "--help"}, "headless", "OK\n", 0},
  };
  writeIssue(folder.path, standardIssue());
  for (const Case& c : cases) {
    ViewerRun viewer{folder.path, "at 1 quit\n", "", c.args, {{"TARNWICK_VIDEO", c.video}, {"DISPLAY", ""}}};
    ViewerResult result = runViewer(viewer);
    EXPECT_EQ(result.status, c.status) << c.args[0] << result.err;
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.args[0] << ": " << result.out;
    EXPECT_EQ(result.out.find("detected"), std::string::npos) << c.args[0];
    EXPECT_EQ(result.err, "") << c.args[0];
  }
  ViewerResult help = run({"--help"});
  for (const char* setting : {"TARNWICK_SCALE=N", "TARNWICK_FULLSCREEN=1", "TARNWICK_SCREENSHOTS=DIR"})
    EXPECT_NE(help.out.find("\n  " + std::string(setting) + " "), std::string::npos) << setting;
  EXPECT_EQ(help.out.find("TARNWICK_CARD"), std::string::npos) << "a setting for tests only";
}

// Standard output goes line by line, so a log that takes both streams has every line where it
// happened: the start-up lines before the export's, the export's before the end.
TEST_F(ViewerStartTest, OneLogHoldsTheLinesInTheirOrder) {
  writeIssue(folder.path, standardIssue());
  ViewerRun viewer;
  viewer.folder = folder.path;
  viewer.script =
      "at 20 key down Enter\nat 24 key up Enter\nat 80 key down Enter\nat 84 key up Enter\n"
      "at 120 key down F2\nat 124 key up F2\nat 140 quit\n";
  viewer.args = {"-c", "exec \"$0\" 2>&1", TARNWICK_BIN};
  viewer.program = "/bin/sh";
  ViewerResult result = runViewer(viewer);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Silence detected. \ntarnwick: no music: tk_theme.xm: No such file or directory\nOK\n"
            "tarnwick: article exported: art0.txt\n");
}

TEST_F(ViewerStartTest, VideoFailures) {
  struct Case {
    const char* card;
    std::vector<std::string> args;
    const char* out;
    int status;
  };
  const Case cases[] = {
      {"none", {}, "Silence detected. \nCould not find VBE 2.0. Driver not loaded?\n", 1},
      {"none", {"/ns"}, "Could not find VBE 2.0. Driver not loaded?\n", 1},
      {"modes=0x110:640x480x16r1", {}, "Silence detected. \nOK\nMode not supported\n", 0},
      {"modes=0x111:640x480x16;refuse", {"/ns"}, "OK\nMode not supported\n", 0},
      {"modes=0x101:640x480x8", {"/ns"}, "OK\nMode not supported\n", 0},
  };
  for (const Case& c : cases) {
    ViewerResult result = run(c.args, c.card);
    EXPECT_EQ(result.out, c.out) << c.card;
    EXPECT_EQ(result.status, c.status) << c.card;
  }
}

TEST_F(ViewerStartTest, StartsAndEndsCleanly) {
  writeIssue(folder.path, standardIssue());
  std::filesystem::copy_file("/usr/share/games/heroes/mod/heroes01.xm", folder.file("tk_theme.xm"));
  struct Case {
    std::vector<std::string> args;
    const char* card;
    const char* out;
  };
  const Case cases[] = {
      {{}, "", "Silence detected. \nOK\n"},  // no sound card: the silent device, and on
      {{"/ns"}, "", "OK\n"},
      {{"/ns", "/h"}, "", "OK\n"},  // help only in first place
      {{"/m1"}, "modes=0x111:640x480x16;memory=16", "Silence detected. \nOK\n"},
      // Two matching modes, neither of them 0x111's number first: the first listed is set.
      {{"/ns"}, "modes=0x120:640x480x16,0x111:640x480x16", "OK\n"},
  };
  for (const Case& c : cases) {
    ViewerResult result = run(c.args, c.card, "at 0 capture intro.png\nat 1 quit\n");
    EXPECT_EQ(result.out, c.out) << c.card;
    EXPECT_EQ(result.status, 0) << c.card << result.err;
    Capture intro = readCapture(folder.file("intro.png"));
    ASSERT_TRUE(intro.ok) << c.card;
    EXPECT_EQ(intro.at(320, 100), toRgb565(standardIntroColour)) << c.card;
  }
}

// Missing or not a module: one line says so, and the viewer runs on without music.
TEST_F(ViewerStartTest, MissingModuleMeansNoMusic) {
  writeIssue(folder.path, standardIssue());
  for (const char* module : {"", "not a module"}) {
    if (*module) std::ofstream(folder.file("tk_theme.xm")) << module;
    ViewerResult result = run({});
    EXPECT_EQ(result.out, "Silence detected. \nOK\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.rfind("tarnwick: no music: tk_theme.xm: ", 0), 0u) << result.err;
  }
}

// The frames in OneMegabyteMode are the frames of page flipping: the page copied into video
// memory is always the one just drawn.
TEST_F(ViewerStartTest, OneMegabyteModeShowsTheFramesOfPageFlipping) {
  writeIssue(folder.path, standardIssue());
  const std::string script =
      "at 0 capture f0.png\nat 1 capture f1.png\nat 2 capture f2.png\n"
      "at 3 capture f3.png\nat 4 quit\n";
  std::vector<Capture> flipped;
  run({"/ns"}, "", script);
  for (const char* name : {"f0.png", "f1.png", "f2.png", "f3.png"}) flipped.push_back(readCapture(folder.file(name)));
  run({"/ns", "/m1"}, "modes=0x111:640x480x16;memory=16", script);
  int frame = 0;
  for (const char* name : {"f0.png", "f1.png", "f2.png", "f3.png"}) {
    Capture copied = readCapture(folder.file(name));
    ASSERT_TRUE(copied.ok && flipped[frame].ok) << name;
    EXPECT_TRUE(copied.pixels == flipped[frame].pixels) << name;
    ++frame;
  }
  // Frame 1 is the menu over picture 9, not an empty page.
  const uint16_t background = toRgb565(standardPictureColour(9));
  EXPECT_GT(std::count(flipped[1].pixels.begin(), flipped[1].pixels.end(), background), PageWidth * PageHeight / 2);
}

TEST_F(ViewerStartTest, MissingArchiveEndsWithOneLineAndCleanUp) {
  ViewerResult result = run({"/ns"});
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.out.rfind("OK\n", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("tkm02.dat"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2) << result.out;
}

// A signal in the main loop ends the run through the normal shutdown: the machine is put back
// (the exit check passes), the working directory goes, and the status tells the signal.
TEST_F(ViewerStartTest, TerminationSignalsEndThroughTheShutdown) {
  writeIssue(folder.path, standardIssue());
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    std::filesystem::remove(folder.file("looping.png"));
    ViewerRun viewer{
        folder.path, "at 5 capture looping.png\nat 1000000 quit\n", "", {"/ns"}, {{"TMPDIR", folder.file("tmp")}}};
    viewer.signal = signal;
    viewer.signalAfter = "looping.png";
    ViewerResult result = runViewer(viewer);
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_FALSE(result.machineCheckFailed()) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("tmp"))) << "working files left behind";
  }
}

// Between the items of start-up a signal ends it through the failure clean-up with the same
// status; a second signal ends the process at once, as it would without a handler.
TEST(TerminationSignals, StartUpEndsBetweenItemsAndASecondSignalAtOnce) {
  EXPECT_EXIT(
      {
        closeOnTerminationSignals();
        endStartupIfTerminated();  // nothing yet
        std::raise(SIGHUP);
        endStartupIfTerminated();
        std::exit(0);
      },
      testing::ExitedWithCode(128 + SIGHUP), "");
  EXPECT_EXIT(
      {
        closeOnTerminationSignals();
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

// Even the second signal, which ends the process at once, leaves no working file behind.
TEST(TerminationSignals, ASecondSignalStillRemovesTheWorkingFiles) {
  TestFolder folder;
  EXPECT_EXIT(
      {
        setenv("TMPDIR", folder.path.c_str(), 1);
        if (!makeWorkingDirectory()) std::exit(3);
        for (const char* name : WorkingFileNames) closeWorkingFile(createWorkingFile(workingFile(name)));
        closeOnTerminationSignals();
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// A frame header that claims a huge picture ends start-up with one line naming the member, before
// anything is reserved for it (a 65500 x 65500 picture would need 12 GB).
TEST_F(ViewerStartTest, PicturesAboveTheSizeLimitEndStartUpWithOneLine) {
  struct Case {
    const char* name;
    int picture;  // -1: the intro
    uint16_t width, height;
    const char* line;
  };
  const Case cases[] = {
      {"picture", 5, 65500, 65500, "tkm02.dat: picture 5: 65500x65500 pixels, above the limit of 4096x4096"},
      {"one column too wide", 7, 4097, 60, "tkm02.dat: picture 7: 4097x60 pixels, above the limit of 4096x4096"},
      {"intro", -1, 16000, 16000, "tkm02.dat: intro: 16000x16000 pixels, above the limit of 4096x4096"},
  };
  ArchiveImage standard;
  std::string error;
  ASSERT_TRUE(readArchiveImage(buildArchive(standardIssue()), standard, error)) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveImage image = standard;
    std::vector<uint8_t>& member = c.picture < 0 ? image.intro : image.pictures[c.picture].bytes;
    member = withFrameSize(member, c.width, c.height);
    const std::vector<uint8_t> archive = writeArchive(image);
    std::ofstream(folder.file("tkm02.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    ViewerResult result = run({"/ns"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, std::string("OK\ntarnwick: ") + c.line + "\n");
  }
}

}  // namespace
