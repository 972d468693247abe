#include "web_edition/browser_archive.h"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "archive/archive_image.h"
#include "common/codec_bytes.h"
#include "imaging/imaging.h"
#include "process/fatal_exit.h"

namespace tarnwick {

namespace {

// The conversion works on files: the bytes go through streams in memory, the JPEG read from its
// bytes, the BMP file written into a buffer that grows (no file in any folder).
struct MemoryStreams {
  char* written = nullptr;
  size_t writtenSize = 0;
  std::FILE* in;
  std::FILE* out = open_memstream(&written, &writtenSize);
  explicit MemoryStreams(std::span<const uint8_t> jpeg)
      : in(jpeg.empty() ? nullptr : fmemopen(const_cast<uint8_t*>(jpeg.data()), jpeg.size(), "rb")) {}
  ~MemoryStreams() {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    std::free(written);
  }
};

// The viewer's conversion of `jpeg` into a BMP file. The archive was loaded through the viewer's
// own code before, so the conversion succeeds, and its warnings were reported then.
bool decodeAhead(std::span<const uint8_t> jpeg, const std::string& item, std::vector<uint8_t>& bmp,
                 std::string& error) {
  MemoryStreams streams(jpeg);
  if (!streams.in || !streams.out) return error = item + ": no memory for its conversion", false;
  if (const LoadFailure failure = convertJpegStream(streams.in, streams.out, nullptr); failure.failed) {
    if (failure.status == JpegFailureStatus) fatalExit(failure);  // ends the tool as it ends the viewer
    return error = item + ": " + failure.message, false;
  }
  if (std::fclose(streams.out) != 0) return error = item + ": no memory for its converted picture", false;
  streams.out = nullptr;
  bmp.assign(streams.written, streams.written + streams.writtenSize);
  return true;
}
}  // namespace

bool browserArchive(ArchiveImage image, std::vector<uint8_t>& decoded, std::string& error) {
  std::vector<uint8_t> bmp;
  if (!decodeAhead(image.intro, "intro", bmp, error)) return false;
  image.intro = std::move(bmp);
  for (size_t number = 0; number < image.pictures.size(); ++number) {
    PictureMember& picture = image.pictures[number];
    if (picture.kind != JpegPicture) continue;
    if (!decodeAhead(picture.bytes, "picture " + std::to_string(number), bmp, error)) return false;
    picture = {CompressedBmpPicture, codecStream(bmp)};
  }
  decoded = writeArchive(image);
  return true;
}

}  // namespace tarnwick
