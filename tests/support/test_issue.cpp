/*
 * Turns a plain description of an issue into archive bytes and writes them to disk. buildArchive
 * encodes the pictures through jpegMember or bmpFile, compresses texts and BMPs with codecStream,
 * and collects everything in an ArchiveImage for writeArchive. Texts and pictures are appended in
 * number order, so their position is their number. standardIssue supplies a ready description in
 * flat colours, and withFrameSize alters a finished JPEG.
 */
#include "support/test_issue.h"

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "archive/archive_image.h"
#include "common/codec_bytes.h"
#include "platform/machine.h"

namespace tarnwick {

// Drops the low bits of each channel: {0x44, 0x82, 0xC4} becomes 8, 32 and 24, packed as 0x4418.
uint16_t toRgb565(Rgb888 colour) { return uint16_t((colour.r >> 3) << 11 | (colour.g >> 2) << 5 | colour.b >> 3); }

TestImage flatImage(int width, int height, Rgb888 colour) {
  return {width, height, std::vector<Rgb888>(size_t(width) * height, colour)};
}

std::string textLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<uint8_t> consoleFont() {
  constexpr int Psf1HeaderBytes = 4;
  std::vector<uint8_t> font(4096);
  if (gzFile file = gzopen("/usr/share/consolefonts/default8x16.psf.gz", "rb")) {
    uint8_t header[Psf1HeaderBytes];
    const bool ok = gzread(file, header, Psf1HeaderBytes) == Psf1HeaderBytes &&
                    gzread(file, font.data(), unsigned(font.size())) == int(font.size());
    gzclose(file);
    if (ok) return font;
  }
  // Glyph 1 has only bit 0 set, so its rows 0, 1 and 2 are 0x80, 0x01 and 0x02, a diagonal. Glyph
  // 0 is blank, glyph 255 is solid, and no two are alike.
  for (int c = 0; c < 256; ++c)
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 8; ++column)
        if (c >> ((row + column) % 8) & 1) font[c * 16 + row] |= uint8_t(0x80 >> column);
  return font;
}

std::vector<uint8_t> jpegMember(const TestImage& image) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates the output itself. The pointer and size are final only
  // after jpeg_finish_compress, and the memory is the caller's to free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(image.width);
  cinfo.image_height = JDIMENSION(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // Must follow jpeg_set_defaults, which sets sampling factors of its own that store colour at
  // reduced resolution.
  for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  // The viewer shows the JPEG's last scan line at the top: write the rows bottom first.
  std::vector<uint8_t> row(size_t(image.width) * 3);
  for (int y = image.height - 1; y >= 0; --y) {
    std::memcpy(row.data(), &image.pixels[size_t(y) * image.width], row.size());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> file(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return file;
}

namespace {

// Lowest byte first: 640 in four bytes is 0x80, 0x02, 0, 0. The vector must already reach at +
// count.
void putLittle(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Stands in for picture numbers an issue leaves out, so that the index has no holes.
TestPicture fillerPicture() { return {CompressedBmpPicture, flatImage(4, 1, {0, 0, 0})}; }

PictureMember pictureMember(const TestPicture& picture) {
  if (picture.kind == JpegPicture) return {JpegPicture, jpegMember(picture.image)};
  return {CompressedBmpPicture, codecStream(bmpFile(picture.image))};
}

void copyField(uint8_t* field, size_t size, const std::string& text, uint8_t pad) {
  std::memset(field, pad, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

}  // namespace

// jpegMember copies whole pixel rows as packed r, g, b bytes, so padding would shift the colours.
static_assert(sizeof(Rgb888) == 3);

std::vector<uint8_t> bmpFile(const TestImage& image) {
  constexpr size_t HeaderBytes = 54;
  const size_t pixels = size_t(image.width) * image.height;
  std::vector<uint8_t> file(HeaderBytes + 3 * pixels);
  file[0] = 'B';
  file[1] = 'M';
  putLittle(file, 2, uint32_t(file.size()), 4);
  putLittle(file, 10, HeaderBytes, 4);
  putLittle(file, 14, 40, 4);
  putLittle(file, 18, uint32_t(image.width), 4);
  // A positive height normally means bottom row first, so ordinary BMP readers show this file
  // upside down. Header fields not set here stay zero, among them the compression, where zero
  // means none.
  putLittle(file, 22, uint32_t(image.height), 4);
  putLittle(file, 26, 1, 2);
  putLittle(file, 28, 24, 2);
  putLittle(file, 34, uint32_t(3 * pixels), 4);
  // Top row first: the viewer shows the first stored row at the top.
  for (size_t i = 0; i < pixels; ++i) {
    file[HeaderBytes + 3 * i] = image.pixels[i].b;
    file[HeaderBytes + 3 * i + 1] = image.pixels[i].g;
    file[HeaderBytes + 3 * i + 2] = image.pixels[i].r;
  }
  return file;
}

std::vector<uint8_t> buildArchive(const TestIssue& issue) {
  if (issue.articles.size() > size_t(TextCapacity)) throw std::invalid_argument("too many articles");
  ArchiveImage image;
  image.font = issue.font.empty() ? consoleFont() : issue.font;
  image.intro = jpegMember(issue.intro);
  for (size_t i = 0; i < issue.articles.size(); ++i) {
    const TestArticle& article = issue.articles[i];
    ArticleRecord& record = image.articles[i];
    copyField(record.title, sizeof record.title, article.title, ' ');
    // The last byte of saveName is left out, so even an overlong name cannot overwrite it.
    copyField(record.saveName, sizeof record.saveName - 1, article.saveName, 0);
    record.placementCount = uint16_t(article.placements.size());
    for (size_t p = 0; p < article.placements.size() && p < size_t(PlacementCapacity); ++p)
      record.placements[p] = article.placements[p];
    const auto* text = reinterpret_cast<const uint8_t*>(article.text.data());
    image.texts.push_back(codecStream({text, article.text.size()}));
  }
  // The map is sorted, so its last key is the highest number. The standard issue ends at 28, which
  // makes 29 pictures, 18 of them fillers.
  const int pictureCount = issue.pictures.empty() ? 0 : issue.pictures.rbegin()->first + 1;
  for (int number = 0; number < pictureCount; ++number) {
    auto given = issue.pictures.find(number);
    image.pictures.push_back(pictureMember(given != issue.pictures.end() ? given->second : fillerPicture()));
  }
  return writeArchive(image);
}

void writeIssue(const std::string& folder, const TestIssue& issue) {
  // Built before the file is opened, so a description that buildArchive rejects leaves an existing
  // archive untouched.
  const std::vector<uint8_t> bytes = buildArchive(issue);
  std::ofstream out(folder + "/" + ArchiveName, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write the test archive in " + folder);
}

// The factors are odd, so picture numbers less than 32 apart differ in every channel. Picture 5
// gives {52, 86, 20}, which toRgb565 reduces to 6, 21 and 2.
Rgb888 standardPictureColour(int picture) {
  // Channels in the middle of an Rgb565 step, so that JPEG rounding keeps the packed value.
  return {uint8_t(8 * ((picture * 7 + 3) % 32) + 4), uint8_t(4 * ((picture * 13 + 20) % 64) + 2),
          uint8_t(8 * ((picture * 5 + 9) % 32) + 4)};
}

TestIssue standardIssue() {
  TestIssue issue;
  for (int i = 0; i < 32; ++i)
    issue.articles.push_back({"Article " + std::to_string(i),
                              "art" + std::to_string(i) + ".txt",
                              textLines({"Article " + std::to_string(i), "", "Some text."}),
                              {}});
  issue.intro = flatImage(PageWidth, PageHeight, standardIntroColour);
  struct Size {
    int picture, width, height;
  };
  constexpr Size Sizes[] = {{1, 160, 40}, {2, 160, 40}, {3, 160, 40},  {4, 160, 40},  {5, 64, 64},  {6, 16, 16},
                            {7, 100, 60}, {8, 100, 60}, {9, 640, 480}, {27, 640, 20}, {28, 640, 80}};
  for (const Size& size : Sizes)
    issue.pictures[size.picture] = {size.picture % 2 ? uint32_t(JpegPicture) : uint32_t(CompressedBmpPicture),
                                    flatImage(size.width, size.height, standardPictureColour(size.picture))};
  return issue;
}

std::vector<uint8_t> withFrameSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
  // Starts after the two-byte start marker and hops from segment to segment. A length counts its
  // own two bytes but not the marker, hence the extra 2: length 16 at offset 2 leads to 20. The
  // bound keeps every access up to at + 8 inside the file.
  for (size_t at = 2; at + 9 < jpeg.size(); at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3])) {
    if (jpeg[at + 1] < 0xC0 || jpeg[at + 1] > 0xC2) continue;  // not a frame header
    // Height comes before width, both high byte first: 480 is stored as 0x01, 0xE0.
    jpeg[at + 5] = uint8_t(height >> 8);
    jpeg[at + 6] = uint8_t(height);
    jpeg[at + 7] = uint8_t(width >> 8);
    jpeg[at + 8] = uint8_t(width);
    return jpeg;
  }
  throw std::runtime_error("no frame header");
}

}  // namespace tarnwick
