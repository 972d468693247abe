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
#include "process/fatal_exit.h"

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

[[noreturn]] void failOnFile(const char* what, const char* path) {
  failStartup((std::string(what) + " " + path).c_str());
}

// The whole file in one read; a file too short for the header is refused, and so is one larger
// than any picture within the size limit gives (a compressed member can expand far beyond that).
FileBytes readWholeFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) failOnFile("Can't open picture file", path);
  std::setvbuf(file, nullptr, _IONBF, 0);  // one read, straight into the block
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (uint64_t(length) > MaxBmpFileBytes) {
    std::fclose(file);
    failOnFile(("Damaged picture file (larger than a picture of " + std::to_string(MaxPictureSide) + "x" +
                std::to_string(MaxPictureSide) + " pixels):").c_str(),
               path);
  }
  FileBytes bytes{nullptr, 0};
  if (length > 0) {
    bytes.data.reset(new (std::nothrow) uint8_t[size_t(length)]);
    if (!bytes.data) failOnFile("Not enough memory to read picture file", path);
    bytes.length = std::fread(bytes.data.get(), 1, size_t(length), file);
  }
  std::fclose(file);
  if (bytes.length < PixelStart) failOnFile("Damaged picture file (shorter than its header):", path);
  return bytes;
}

// What each picture of the table holds, and all of them together.
uint64_t NotedPixels[PictureCapacity];
uint64_t NotedTotal = 0;

Rgb565* reservePixels(int picture, size_t count, const char* path) {
  if (!notePicturePixels(picture, count))
    failStartup(("Picture " + std::to_string(picture) + ": the pictures together would take more than " +
                 std::to_string(PicturePixelBudget) + " pixels (500 full screens)")
                    .c_str());
  Rgb565* pixels = new (std::nothrow) Rgb565[count];
  if (!pixels) failOnFile("Not enough memory for the pixels of picture file", path);
  return pixels;
}

int brightnessShift(Brightness brightness) { return brightness == Brightness::Quarter ? 2 : 0; }

bool isIndexedForm(const FileBytes& file) { return le16(file.data.get() + 28) == 8; }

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
    image.height = uint16_t(std::min<size_t>(uint16_t(le32(bytes + 22)),
                                             (file.length - offBits) / image.stride));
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
  const uint64_t others = NotedTotal - NotedPixels[picture];
  if (pixels > PicturePixelBudget - others) return false;
  NotedPixels[picture] = pixels;
  NotedTotal = others + pixels;
  return true;
}

void packBmpPixels(const uint8_t* triples, size_t count, Rgb565* pixels, Brightness brightness) {
  const int shift = brightnessShift(brightness);
  for (size_t i = 0; i < count; ++i, triples += 3)
    pixels[i] = packRgb565(triples[2] >> shift, triples[1] >> shift, triples[0] >> shift);
}

void readBmpPicture(const char* path, int picture) {
  if (picture < 0 || picture >= PictureCapacity) failOnFile("Picture number out of range for", path);
  const FileBytes file = readWholeFile(path);
  Picture& target = PictureTable[picture];

  if (isIndexedForm(file)) {
    const IndexedImage image = indexedImage(file, 0);
    const size_t count = size_t(image.width) * image.height;
    target = {image.width, image.height, reservePixels(picture, count, path)};
    unpackIndexed(image, target.pixels, count);
    return;
  }

  const uint8_t* bytes = file.data.get();
  const size_t count = (file.length - PixelStart) / 3;
  target.width = uint16_t(le32(bytes + 18));
  target.height = uint16_t(le32(bytes + 22));
  target.pixels = reservePixels(picture, count, path);
  packBmpPixels(bytes + PixelStart, count, target.pixels, Brightness::Full);
  // Drawing reads width x height pixels: a file with fewer keeps only its complete rows.
  if (target.width > 0 && count < size_t(target.width) * target.height)
    target.height = uint16_t(count / target.width);
}

void readBmpScreenBuffer(const char* path, Rgb565* buffer, Brightness brightness) {
  const FileBytes file = readWholeFile(path);
  if (isIndexedForm(file)) {
    unpackIndexed(indexedImage(file, brightnessShift(brightness)), buffer, ScreenBufferPixels);
    return;
  }
  const size_t count = std::min((file.length - PixelStart) / 3, ScreenBufferPixels);
  packBmpPixels(file.data.get() + PixelStart, count, buffer, brightness);
}
