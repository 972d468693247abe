// Output files: what stands under the name decides how it is written, and a failure leaves
// everything as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "process/output_file.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

namespace fs = std::filesystem;

void put(const std::string& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, mode);
}

bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
  OutputFile output;
  if (!openOutput(path, output, error)) return false;
  std::fputs(text.c_str(), output.file);
  return commitOutput(output, error);
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t currentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

TEST(OutputFile, WhatStandsUnderTheName) {
  struct Case {
    const char* name;
    std::function<void(const TestFolder&)> prepare;  // what stands under "out" before
    const char* lands;                               // the regular file that holds the output after
    fs::perms mode;                                  // its permissions
    std::vector<std::string> names;                  // the folder's entries after
  };
  const fs::perms fresh = fs::perms(0666 & ~currentUmask());
  const std::vector<Case> cases = {
      {"a new name", [](const TestFolder&) {}, "out", fresh, {"out"}},
      {"a regular file keeps its mode",
       [](const TestFolder& f) { put(f.file("out"), "old", fs::perms(0640)); },
       "out",
       fs::perms(0640),
       {"out"}},
      {"a set-group-id file keeps it",
       [](const TestFolder& f) { put(f.file("out"), "old", fs::perms(02750)); },
       "out",
       fs::perms(02750),
       {"out"}},
      {"a link: its target is replaced",
       [](const TestFolder& f) {
         put(f.file("real"), "old", fs::perms(0600));
         fs::create_symlink("real", f.file("out"));
       },
       "real",
       fs::perms(0600),
       {"out", "real"}},
      {"a chain of links, the last one dangling",
       [](const TestFolder& f) {
         fs::create_directory(f.file("sub"));
         fs::create_symlink("sub/middle", f.file("out"));
         fs::create_symlink("../made", f.file("sub/middle"));
       },
       "made",
       fresh,
       {"made", "out", "sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    c.prepare(folder);
    std::string error;
    ASSERT_TRUE(writeWhole(folder.file("out"), "new bytes", error)) << error;
    EXPECT_EQ(readFile(folder.file(c.lands)), "new bytes");
    EXPECT_EQ(fs::status(folder.file(c.lands)).permissions(), c.mode);
    EXPECT_EQ(namesIn(folder.path), c.names);
  }
}

// A FIFO or a device is written straight into and stays what it was.
TEST(OutputFile, FifoAndDeviceAreWrittenStraightInto) {
  TestFolder folder;
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = readFile(fifo); });
  std::string error;
  EXPECT_TRUE(writeWhole(fifo, "through the pipe", error)) << error;
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));

  EXPECT_TRUE(writeWhole("/dev/null", "gone", error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"fifo"});
}

// Where only a file will do, a FIFO (no reader waits on it), a device or a folder under the name,
// or at the end of a link, is refused at once and stays as it was; a file or a new name is written.
TEST(OutputFile, WhereOnlyAFileWillDoTheRestIsRefused) {
  TestFolder folder;
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", folder.file("device"));
  fs::create_symlink("fifo", folder.file("to-fifo"));
  fs::create_directory(folder.file("folder"));
  struct Case {
    const char* name;
    const char* error;  // null: written
  };
  const Case cases[] = {
      {"fifo", "a FIFO, not a regular file"},
      {"to-fifo", "a FIFO, not a regular file"},
      {"device", "a device, not a regular file"},
      {"folder", "a folder, not a regular file"},
      {"new", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputFile output;
    std::string error;
    const bool opened = openOutput(folder.file(c.name), output, error, OtherTargets::Refused);
    EXPECT_EQ(opened, c.error == nullptr) << error;
    if (opened) {
      std::fputs("new bytes", output.file);
      EXPECT_TRUE(commitOutput(output, error)) << error;
    } else {
      EXPECT_EQ(error, folder.file(c.name) + ": " + c.error);
    }
  }
  EXPECT_TRUE(fs::is_fifo(folder.file("fifo")));
  EXPECT_TRUE(fs::is_symlink(folder.file("device")));
  EXPECT_EQ(readFile(folder.file("new")), "new bytes");
  EXPECT_EQ(namesIn(folder.path), (std::vector<std::string>{"device", "fifo", "folder", "new", "to-fifo"}));
}

// Every failure names the file and leaves the folder as it was.
TEST(OutputFile, FailuresLeaveEverythingAsItWas) {
  TestFolder folder;
  put(folder.file("kept"), "old");
  fs::create_directory(folder.file("dir"));
  std::string error;
  EXPECT_FALSE(writeWhole(folder.file("dir"), "x", error));
  EXPECT_NE(error.find(folder.file("dir")), std::string::npos) << error;
  EXPECT_FALSE(writeWhole(folder.file("no/such/folder"), "x", error));
  EXPECT_NE(error.find("no/such"), std::string::npos) << error;
  EXPECT_FALSE(writeWhole("/dev/full", "x", error));  // the write fails when flushed
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;

  OutputFile output;
  ASSERT_TRUE(openOutput(folder.file("kept"), output, error)) << error;
  std::fputs("half", output.file);
  abandonOutput(output);
  ASSERT_TRUE(openOutput(folder.file("kept"), output, error)) << error;
  std::fputs("half", output.file);
  removePendingOutput();  // as the fatal exit does
  std::fclose(output.file);
  EXPECT_EQ(readFile(folder.file("kept")), "old");
  EXPECT_EQ(namesIn(folder.path), (std::vector<std::string>{"dir", "kept"}));
}

// An output folder appears whole under its name or not at all; its scratch folder, with whatever
// it holds, goes with the one clean-up of partial outputs.
TEST(OutputFolder, WholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::function<void(const TestFolder&)> prepare;  // what stands under "out" before
    const char* path;                                // the name given, in the test folder
    bool opens;
    const char* lands = nullptr;  // where the folder is then, when not under the name itself
  };
  const std::string longest(255, 'n');  // the longest name a folder may have
  const std::vector<Case> cases = {
      {"a new name", [](const TestFolder&) {}, "out", true},
      {"an empty folder", [](const TestFolder& f) { fs::create_directory(f.file("out")); }, "out", true},
      {"a new name with a slash after it", [](const TestFolder&) {}, "out/", true},
      {"missing parent folders are made", [](const TestFolder&) {}, "a/b/out", true},
      {"a folder that holds a file",
       [](const TestFolder& f) {
         fs::create_directory(f.file("out"));
         put(f.file("out/keep"), "mine");
       },
       "out", false},
      {"a file", [](const TestFolder& f) { put(f.file("out"), "mine"); }, "out", false},
      {"under a file", [](const TestFolder& f) { put(f.file("file"), "mine"); }, "file/out", false},
      {"a name of 255 bytes", [](const TestFolder&) {}, longest.c_str(), true},
      {"a link to an empty folder: it lands there and the link stays",
       [](const TestFolder& f) {
         fs::create_directory(f.file("empty"));
         fs::create_symlink("empty", f.file("out"));
       },
       "out", true, "empty"},
      {"a link that leads nowhere", [](const TestFolder& f) { fs::create_symlink("nowhere", f.file("out")); }, "out",
       false},
      {"under a link that leads nowhere", [](const TestFolder& f) { fs::create_symlink("nowhere", f.file("dead")); },
       "dead/out", false},
      {"\"..\" as the file system takes it, after a link",
       [](const TestFolder& f) {
         fs::create_directories(f.file("real/sub"));
         fs::create_symlink("real/sub", f.file("lnk"));
       },
       "lnk/../out", true, "real/out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    c.prepare(folder);
    const std::vector<std::string> before = namesIn(folder.path);
    OutputFolder output;
    std::string error;
    ASSERT_EQ(openOutputFolder(folder.file(c.path), output, error), c.opens) << error;
    if (!c.opens) {
      EXPECT_EQ(namesIn(folder.path), before);
      continue;
    }
    put(output.scratch + "/page", "text");
    ASSERT_TRUE(commitOutputFolder(output, error)) << error;
    const std::string target = fs::path(folder.file(c.lands ? c.lands : c.path)).lexically_normal().string();
    EXPECT_EQ(readFile((fs::path(target) / "page").string()), "text");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0777 & ~currentUmask()));
  }

  TestFolder folder;
  OutputFolder output;
  std::string error;
  ASSERT_TRUE(openOutputFolder(folder.file("out"), output, error)) << error;
  fs::create_directories(output.scratch + "/pictures/deeper");
  for (int i = 0; i < 300; ++i) put(output.scratch + "/pictures/" + std::to_string(i) + "-a-long-name.png", "x");
  put(output.scratch + "/pictures/deeper/page", "x");
  fs::create_symlink(folder.path, output.scratch + "/link");  // removed, never followed
  removePendingOutput();
  EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{});

  ASSERT_TRUE(openOutputFolder(folder.file("out"), output, error)) << error;
  abandonOutputFolder(output);
  EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{});

  // The parent folders made for it go with it, on a signal's clean-up and when it is abandoned;
  // those that were there stay.
  fs::create_directory(folder.file("kept"));
  for (bool signalled : {true, false}) {
    ASSERT_TRUE(openOutputFolder(folder.file("kept/a/b/out"), output, error)) << error;
    put(output.scratch + "/page", "text");
    if (signalled)
      removePendingOutput();
    else
      abandonOutputFolder(output);
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"kept"});
    EXPECT_EQ(namesIn(folder.file("kept")), std::vector<std::string>{});
  }
}

// A message about a file in the scratch folder names it under the folder's given name.
TEST(OutputFolder, MessagesNameTheGivenName) {
  TestFolder folder;
  OutputFolder output;
  std::string error;
  ASSERT_TRUE(openOutputFolder(folder.file("web"), output, error)) << error;
  std::string message = output.scratch + "/pages/a.html: cannot create; " + output.scratch + "/b: too";
  nameTheTarget(output, message);
  EXPECT_EQ(message, folder.file("web") + "/pages/a.html: cannot create; " + folder.file("web") + "/b: too");
  abandonOutputFolder(output);
}

}  // namespace
