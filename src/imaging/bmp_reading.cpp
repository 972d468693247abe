// BMP working files into Rgb565 pixels. The 24-bit form is read as the viewer always has: the
// width and height from the header and every byte from 54 on as one run of blue, green, red
// triples. The 8-bit form (what a grayscale JPEG converts to) is read through its colour map, row
// by row, so that such a picture shows in grey instead of as noise.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "imaging/imaging.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {

constexpr size_t PixelStart = 54;
constexpr size_t ScreenBufferPixels = ScreenBufferBytes / sizeof(Rgb565);
constexpr int MaxMapEntries = 256;

struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t length;
};

uint32_t le16(const uint8_t* at) { return at[0] | at[1] << 8; }
uint32_t le32(const uint8_t* at) { return le16(at) | le16(at + 2) << 16; }

LoadFailure failOnFile(const std::string& what, const char* path) { return loadFailure(path, what + " " + path); }

// A picture file opened for reading, its length and headers read, positioned at its pixels.
struct OpenedFile {
  std::FILE* file;
  size_t length;
  uint8_t header[PixelStart];
};

// A file too short for the header is refused, and so is one larger than any picture within the
// size limit gives (a compressed member can expand far beyond that).
LoadFailure openPictureFile(const char* path, OpenedFile& opened) {
  opened = {openWorkingFile(path), 0, {}};
  if (!opened.file) return failOnFile("Can't open picture file", path);
  std::setvbuf(opened.file, nullptr, _IONBF, 0);  // every read goes straight into its block
  long length = -1;
  if (std::fseek(opened.file, 0, SEEK_END) == 0) length = std::ftell(opened.file);
  std::fseek(opened.file, 0, SEEK_SET);
  if (uint64_t(length) > MaxBmpFileBytes) {
    std::fclose(opened.file);
    return failOnFile("Damaged picture file (larger than a picture of " + std::to_string(MaxPictureSide) + "x" +
                          std::to_string(MaxPictureSide) + " pixels):",
                      path);
  }
  if (length < long(PixelStart) || std::fread(opened.header, 1, PixelStart, opened.file) != PixelStart) {
    std::fclose(opened.file);
    return failOnFile("Damaged picture file (shorter than its header):", path);
  }
  opened.length = size_t(length);
  return {};
}

// The rest of the file after its headers, whole, in one read (the 8-bit form). Closes the file.
LoadFailure readWholeFile(OpenedFile& opened, const char* path, FileBytes& bytes) {
  bytes = {std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[opened.length]), 0};
  if (!bytes.data) {
    std::fclose(opened.file);
    return failOnFile("Not enough memory to read picture file", path);
  }
  std::copy(opened.header, opened.header + PixelStart, bytes.data.get());
  bytes.length = PixelStart + std::fread(bytes.data.get() + PixelStart, 1, opened.length - PixelStart, opened.file);
  std::fclose(opened.file);
  return {};
}

// Packs the first `count` pixels of the run into `to`, reading the run in blocks of a buffer that
// is used again for every block and every picture, so that it stays in the processor's cache
// and no fresh memory is touched for the file's bytes. Closes the file.
LoadFailure packFromFile(OpenedFile& opened, size_t count, Rgb565* to, Brightness brightness, const char* path) {
  constexpr size_t BlockPixels = 65536;  // 192 KB a read
  static uint8_t block[3 * BlockPixels];
  while (count > 0) {
    const size_t pixels = std::min(count, BlockPixels);
    if (std::fread(block, 1, 3 * pixels, opened.file) != 3 * pixels) {
      std::fclose(opened.file);
      return failOnFile("Can't read picture file", path);
    }
    packBmpPixels(block, pixels, to, brightness);
    to += pixels;
    count -= pixels;
  }
  std::fclose(opened.file);
  return {};
}

// What each picture of the table holds, and all of them together.
struct BmpReadingStateRecord {
  uint64_t notedPixels[PictureCapacity];
  uint64_t notedTotal = 0;
};
BmpReadingStateRecord BmpReadingState;

LoadFailure reservePixels(int picture, size_t count, const char* path, Picture& target) {
  if (!notePicturePixels(picture, count))
    return loadFailure(path, "Picture " + std::to_string(picture) + ": the pictures together would take more than " +
                                 std::to_string(PicturePixelBudget) + " pixels (500 full screens)");
  target.pixels = new (std::nothrow) Rgb565[count];
  if (!target.pixels) return failOnFile("Not enough memory for the pixels of picture file", path);
  return {};
}

int brightnessShift(Brightness brightness) { return brightness == Brightness::Quarter ? 2 : 0; }

bool isIndexedForm(const uint8_t* header) { return le16(header + 28) == 8; }

// The 8-bit form: colour map after the headers, rows padded to 4 bytes from bfOffBits on. Only
// the rows the file holds completely are read.
struct IndexedImage {
  Rgb565 map[MaxMapEntries];
  const uint8_t* rows;
  size_t stride;
  uint16_t width;
  uint16_t height;  // complete rows present, at most the header's height
};

IndexedImage indexedImage(const FileBytes& file, int shift) {
  const uint8_t* bytes = file.data.get();
  IndexedImage image{};
  image.width = uint16_t(le32(bytes + 18));
  image.stride = (size_t(image.width) + 3) & ~size_t(3);
  const size_t offBits = le32(bytes + 10);
  const size_t mapEnd = std::min(offBits, file.length);
  for (size_t i = 0; i < MaxMapEntries && PixelStart + 4 * i + 4 <= mapEnd; ++i) {
    const uint8_t* entry = bytes + PixelStart + 4 * i;
    image.map[i] = packRgb565(entry[2] >> shift, entry[1] >> shift, entry[0] >> shift);
  }
  if (offBits <= file.length && image.stride > 0) {
    image.rows = bytes + offBits;
    image.height = uint16_t(std::min<size_t>(uint16_t(le32(bytes + 22)), (file.length - offBits) / image.stride));
  }
  return image;
}

// Writes at most `capacity` pixels of the image, row 0 first; returns how many.
size_t unpackIndexed(const IndexedImage& image, Rgb565* to, size_t capacity) {
  size_t written = 0;
  for (size_t row = 0; row < image.height; ++row) {
    const uint8_t* from = image.rows + row * image.stride;
    for (size_t x = 0; x < image.width && written < capacity; ++x) to[written++] = image.map[from[x]];
  }
  return written;
}

}  // namespace

bool notePicturePixels(int picture, uint64_t pixels) {
  if (picture < 0 || picture >= PictureCapacity) return false;
  const uint64_t others = BmpReadingState.notedTotal - BmpReadingState.notedPixels[picture];
  if (pixels > PicturePixelBudget - others) return false;
  BmpReadingState.notedPixels[picture] = pixels;
  BmpReadingState.notedTotal = others + pixels;
  return true;
}

LoadFailure readBmpPicture(const char* path, int picture, Picture& target) {
  if (picture < 0 || picture >= PictureCapacity) return failOnFile("Picture number out of range for", path);
  OpenedFile opened{};
  if (LoadFailure failure = openPictureFile(path, opened); failure.failed) return failure;

  if (isIndexedForm(opened.header)) {
    FileBytes file;
    if (LoadFailure failure = readWholeFile(opened, path, file); failure.failed) return failure;
    const IndexedImage image = indexedImage(file, 0);
    const size_t count = size_t(image.width) * image.height;
    target = {image.width, image.height, nullptr};
    if (LoadFailure failure = reservePixels(picture, count, path, target); failure.failed) return failure;
    unpackIndexed(image, target.pixels, count);
    return {};
  }

  const size_t count = (opened.length - PixelStart) / 3;
  target.width = uint16_t(le32(opened.header + 18));
  target.height = uint16_t(le32(opened.header + 22));
  if (LoadFailure failure = reservePixels(picture, count, path, target); failure.failed) {
    std::fclose(opened.file);
    return failure;
  }
  if (LoadFailure failure = packFromFile(opened, count, target.pixels, Brightness::Full, path); failure.failed)
    return failure;
  // Drawing reads width x height pixels: a file with fewer keeps only its complete rows.
  if (target.width > 0 && count < size_t(target.width) * target.height) target.height = uint16_t(count / target.width);
  return {};
}

LoadFailure readBmpScreenBuffer(const char* path, Rgb565* buffer, Brightness brightness) {
  OpenedFile opened{};
  if (LoadFailure failure = openPictureFile(path, opened); failure.failed) return failure;
  if (isIndexedForm(opened.header)) {
    FileBytes file;
    if (LoadFailure failure = readWholeFile(opened, path, file); failure.failed) return failure;
    unpackIndexed(indexedImage(file, brightnessShift(brightness)), buffer, ScreenBufferPixels);
    return {};
  }
  const size_t count = std::min((opened.length - PixelStart) / 3, ScreenBufferPixels);
  return packFromFile(opened, count, buffer, brightness, path);
}

}  // namespace tarnwick
