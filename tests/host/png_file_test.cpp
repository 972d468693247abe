// The PNG writer the headless host's captures and the SDL host's screenshots share.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png_file.h"

using namespace tarnwick;

namespace {

TEST(PngFile, ChannelsWidenToFullRange) {
  const std::vector<uint16_t> pixels = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x8410};
  std::string path = (std::filesystem::temp_directory_path() / "platform_test.png").string();
  std::string error;
  ASSERT_TRUE(writePngRgb565(path.c_str(), pixels.data(), 3, 2, error)) << error;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 132, 130, 132}));
  std::remove(path.c_str());
  EXPECT_FALSE(writePngRgb565("/nonexistent/dir/x.png", pixels.data(), 3, 2, error));
  EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

}  // namespace
