// A working file written again holds exactly what the new writer put into it, whatever the file
// held before, and a name that can't become a file gives no handle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "process/working_files.h"

using namespace tarnwick;

namespace {

std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class WorkingFilesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(makeWorkingDirectory()); }
  void TearDown() override { removeWorkingDirectory(); }
};

TEST_F(WorkingFilesTest, RewrittenFileHoldsOnlyTheNewBytes) {
  struct Case {
    const char* before;  // null: no file yet
    std::string written;
  };
  const Case cases[] = {
      {nullptr, "abc"},
      {"a much longer older content", "ab"},
      {"ab", "a longer new content"},
      {"same", "SAME"},
      {"something", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    const std::string path = workingFile("temp");
    std::filesystem::remove(path);
    if (c.before) std::ofstream(path, std::ios::binary) << c.before;
    std::FILE* file = createWorkingFile(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(c.written.data(), 1, c.written.size(), file), c.written.size());
    EXPECT_TRUE(closeWorkingFile(file));
    EXPECT_EQ(contentsOf(path), c.written) << "before: " << (c.before ? c.before : "(none)");
  }
}

TEST_F(WorkingFilesTest, NameThatCannotBeAFileGivesNoHandle) {
  const std::string directory = workingFile("folder");
  std::filesystem::create_directory(directory);
  EXPECT_EQ(createWorkingFile(directory), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_EQ(createWorkingFile(workingFile("missing/temp")), nullptr);
}

}  // namespace
