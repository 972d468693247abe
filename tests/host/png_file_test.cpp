// The PNG writer the headless host's captures and the SDL host's screenshots share.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png_file.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

// Writes six RGB565 pixels as a 3 by 2 PNG, reads the file back to compare its bytes, then checks
// that a failed write names its path.
TEST(PngFile, ChannelsWidenToFullRange) {
  const std::vector<uint16_t> pixels = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x8410};
  std::string path = (std::filesystem::temp_directory_path() / "platform_test.png").string();
  std::string error;
  ASSERT_TRUE(writePngRgb565(path.c_str(), pixels.data(), 3, 2, error)) << error;
  const PngPixels png = readPngPixels(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 3);
  EXPECT_EQ(png.height, 2);
  // Low bits repeat the top ones, so full stays 255: 0x8410 holds 16, 32, 16, giving 16<<3 | 16>>2
  // = 132 and 32<<2 | 32>>4 = 130.
  EXPECT_EQ(png.bytes, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 132, 130, 132}));
  std::remove(path.c_str());
  // Same pixels and size as before, so only the path can make this fail.
  EXPECT_FALSE(writePngRgb565("/nonexistent/dir/x.png", pixels.data(), 3, 2, error));
  EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

}  // namespace
