#include "web_edition/browser_archive.h"

#include <cstdio>

#include "archive/archive_image.h"
#include "archive/codec.h"
#include "imaging/imaging.h"

namespace tarnwick {

namespace {

// The conversion works on files: the bytes go through temporary ones.
struct TempFile {
  std::FILE* file = std::tmpfile();
  ~TempFile() {
    if (file) std::fclose(file);
  }
};

bool readBack(std::FILE* file, std::vector<uint8_t>& bytes) {
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  bytes.resize(size_t(size));
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The viewer's conversion of `jpeg` into a BMP file. The archive was loaded through the viewer's
// own code before, so the conversion succeeds.
bool decodeAhead(std::span<const uint8_t> jpeg, const std::string& item, std::vector<uint8_t>& bmp,
                 std::string& error) {
  TempFile in, out;
  if (!in.file || !out.file || std::fwrite(jpeg.data(), 1, jpeg.size(), in.file) != jpeg.size() ||
      std::fseek(in.file, 0, SEEK_SET) != 0)
    return error = item + ": no temporary file for its conversion", false;
  if (const std::string refusal = convertJpegStream(in.file, out.file, item.c_str()); !refusal.empty())
    return error = item + ": " + refusal, false;
  if (!readBack(out.file, bmp)) return error = item + ": its converted picture could not be read back", false;
  return true;
}
}  // namespace

bool browserArchive(std::span<const uint8_t> archive, std::vector<uint8_t>& decoded, std::string& error) {
  ArchiveImage image;
  if (!readArchiveImage(archive, image, error)) return false;
  std::vector<uint8_t> bmp;
  if (!decodeAhead(image.intro, "intro", bmp, error)) return false;
  image.intro = std::move(bmp);
  for (size_t number = 0; number < image.pictures.size(); ++number) {
    PictureMember& picture = image.pictures[number];
    if (picture.kind != JpegPicture) continue;
    if (!decodeAhead(picture.bytes, "picture " + std::to_string(number), bmp, error)) return false;
    picture = {CompressedBmpPicture, compressBytes(bmp)};
  }
  decoded = writeArchive(image);
  return true;
}

}  // namespace tarnwick
