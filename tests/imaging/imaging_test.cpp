// JPEG-to-BMP conversion against libjpeg's own djpeg, and BMP working files read into pixels.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "imaging/imaging.h"
#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

using Bytes = std::vector<uint8_t>;

// The stored length counts its own two bytes, so 2 means a segment with no data and 65535, the
// largest the field can hold, means 65533 bytes of data. A length below 2 would wrap around when
// encodeJpeg subtracts the 2.
struct Marker {
  int code;         // JPEG_COM or JPEG_APP0 + 12
  unsigned length;  // as stored: the data length + 2
};

// The defaults describe a 48 x 32 baseline colour JPEG, so a test names just the fields it
// changes. Designated initialisers must follow the order of declaration, which matters when a
// field is added.
struct JpegRecipe {
  int width = 48, height = 32;
  int components = 3;   // 1 grayscale, 3 colour, 4 CMYK
  int densityUnit = 0;  // 0 none, 1 dots per inch, 2 dots per centimetre
  int xDensity = 1, yDensity = 1;
  bool progressive = false;
  int restartRows = 0;
  std::vector<Marker> markers = {};
  size_t keepBytes = 0;  // nonzero: the file is cut to this many bytes
};

// A busy image (gradients and a checker) so that every block has detail.
uint8_t sample(int x, int y, int channel) {
  // The gradients wrap at 8 bits, and the exclusive-or flips bits in every other square of 4 x 4
  // pixels. Along the top row of channel 0, x = 3 gives 21, while x = 4 gives 28 ^ 0x5A = 70.
  return uint8_t((x * 7 + y * 3 + channel * 85) ^ (((x / 4 + y / 4) & 1) * 0x5A));
}

// Runs libjpeg's compressor entirely in memory. The library demands this order of calls: the
// destination and the image's form, then the defaults, then the changes to them, then start,
// markers, rows and finish.
Bytes encodeJpeg(const JpegRecipe& recipe) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the buffer and may move it as it grows, so the pointer and the size are
  // final only after jpeg_finish_compress. The memory then belongs to this function.
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = recipe.width;
  compressor.image_height = recipe.height;
  compressor.input_components = recipe.components;
  // This has to be set before jpeg_set_defaults, which derives the file's own colour space from
  // it. Four components stay CMYK in the file, which is what the failure test needs.
  compressor.in_color_space = recipe.components == 1 ? JCS_GRAYSCALE : recipe.components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&compressor);
  // The density and restart settings come after jpeg_set_defaults because that call resets them.
  compressor.density_unit = uint8_t(recipe.densityUnit);
  compressor.X_density = uint16_t(recipe.xDensity);
  compressor.Y_density = uint16_t(recipe.yDensity);
  compressor.restart_in_rows = recipe.restartRows;
  // The progressive scan script is built from the components that the defaults have set up, so it
  // cannot be asked for earlier.
  if (recipe.progressive) jpeg_simple_progression(&compressor);
  jpeg_start_compress(&compressor, TRUE);
  // libjpeg accepts extra markers only between the start of compression and the first scan line.
  for (const Marker& marker : recipe.markers) {
    Bytes data(marker.length - 2, 'm');
    jpeg_write_marker(&compressor, marker.code, data.data(), unsigned(data.size()));
  }
  Bytes row(size_t(recipe.width) * recipe.components);
  while (compressor.next_scanline < compressor.image_height) {
    for (int x = 0; x < recipe.width; ++x)
      for (int c = 0; c < recipe.components; ++c)
        row[size_t(x) * recipe.components + c] = sample(x, int(compressor.next_scanline), c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&compressor, rows, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  // The copy is made after the compressor is destroyed, which does not release the output buffer;
  // that takes the free below.
  Bytes jpeg(buffer, buffer + size);
  std::free(buffer);
  // The cut must be shorter than the encoded file, since resize would otherwise lengthen it with
  // zeros instead of truncating it.
  if (recipe.keepBytes) jpeg.resize(recipe.keepBytes);
  return jpeg;
}

// The stream is a temporary, so it is flushed and closed by the end of the statement, and the file
// can be opened by another process as soon as this returns.
void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readBytes(const std::string& path) {
  const std::string text = readFile(path);
  return Bytes(text.begin(), text.end());
}

// Reads four bytes with the lowest first, so 36 04 00 00 gives 1078. The top byte is made unsigned
// before its shift because a value of 0x80 or more would not fit a signed int. The caller makes
// sure that at + 3 lies within the bytes.
uint32_t le32(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

struct ToolResult {
  int status;
  std::string err;
};

// The command passes through the shell with its standard error sent to a file in the test's
// folder, which is why folderFiles leaves that file out. Standard output is not captured. A
// command that did not exit normally, for example one ended by a signal, gives status -1.
ToolResult runCommand(const TestFolder& folder, const std::string& command) {
  const std::string errPath = folder.file("stderr.txt");
  const int status = std::system((command + " 2>" + errPath).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(errPath)};
}

// ---- conversion ---------------------------------------------------------------------------------

struct ConversionCase {
  const char* name;
  JpegRecipe recipe;
  // Where the pixels start: 54 is the 14-byte file header plus the 40-byte information header, and
  // 1078 adds a colour map of 256 entries of 4 bytes. The conversion test also tells the two forms
  // apart by this value.
  uint32_t offBits;
  // Dots per centimetre times 100, so 72 gives 7200 and 1000 gives 100000, which needs more than
  // 16 bits. The cases with dots per inch or no unit expect 0.
  uint32_t pelsPerMetre;
};

const std::vector<ConversionCase> ConversionCases = {
    {"colour", {}, 54, 0},
    {"grayscale", {.components = 1}, 1078, 0},
    {"grayscale_width_3", {.width = 3, .height = 5, .components = 1}, 1078, 0},
    {"width_3_padded", {.width = 3, .height = 7}, 54, 0},
    {"width_5", {.width = 5, .height = 9}, 54, 0},
    {"full_screen", {.width = 640, .height = 480}, 54, 0},
    {"dots_per_centimetre", {.densityUnit = 2, .xDensity = 72, .yDensity = 72}, 54, 7200},
    {"density_beyond_16_bits", {.densityUnit = 2, .xDensity = 1000, .yDensity = 1000}, 54, 100000},
    {"dots_per_inch", {.densityUnit = 1, .xDensity = 72, .yDensity = 72}, 54, 0},
    {"empty_markers", {.markers = {{JPEG_COM, 2}, {JPEG_APP0 + 12, 2}}}, 54, 0},
    {"short_markers", {.markers = {{JPEG_COM, 3}, {JPEG_APP0 + 12, 4}}}, 54, 0},
    {"longest_markers", {.markers = {{JPEG_APP0 + 12, 65535}, {JPEG_COM, 65535}}}, 54, 0},
    {"progressive", {.width = 61, .height = 45, .progressive = true}, 54, 0},
    {"restart_markers", {.width = 50, .height = 40, .restartRows = 1}, 54, 0},
    {"truncated", {.width = 64, .height = 64, .keepBytes = 900}, 54, 0},
};

// Without this, GoogleTest would print a failing case as the raw bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

class Conversion : public testing::TestWithParam<ConversionCase> {};

// Both programs convert the same file and their outputs must be equal. The checks after that
// compare the size and header fields with the case's own figures, so they do not depend on djpeg.
TEST_P(Conversion, MatchesDjpegByteForByte) {
  const ConversionCase& c = GetParam();
  TestFolder folder;
  writeBytes(folder.file("in.jpg"), encodeJpeg(c.recipe));
  EXPECT_FALSE(convertJpegToBmp(folder.file("in.jpg").c_str(), folder.file("ours.bmp").c_str(), {}).failed);
  const int djpegStatus =
      runCommand(folder, "djpeg -bmp -outfile " + folder.file("djpeg.bmp") + " " + folder.file("in.jpg")).status;
  ASSERT_TRUE(djpegStatus == 0 || djpegStatus == 2);  // 2: converted with a warning

  const Bytes ours = readBytes(folder.file("ours.bmp"));
  ASSERT_EQ(ours, readBytes(folder.file("djpeg.bmp")));
  // The header reads below reach byte 45, so a shorter file has to end the test here.
  ASSERT_GE(ours.size(), 54u);
  // BMP rows are padded to a multiple of 4 bytes: a colour row 5 pixels wide takes 15 bytes and is
  // stored in 16, and a grayscale row of 3 is stored in 4.
  const uint32_t rowWidth = (uint32_t(c.recipe.width) * (c.offBits == 54 ? 3 : 1) + 3) & ~3u;
  EXPECT_EQ(ours.size(), c.offBits + size_t(rowWidth) * c.recipe.height);
  // The fields at 10, 38 and 42 are the start of the pixels and the horizontal and vertical
  // resolution.
  EXPECT_EQ(le32(ours, 10), c.offBits);
  EXPECT_EQ(le32(ours, 38), c.pelsPerMetre);
  EXPECT_EQ(le32(ours, 42), c.pelsPerMetre);
}

INSTANTIATE_TEST_SUITE_P(Jpegs, Conversion, testing::ValuesIn(ConversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, PadsNarrowRowsWithZerosAndStoresTheLastScanLineFirst) {
  TestFolder folder;
  writeBytes(folder.file("in.jpg"), encodeJpeg({.width = 3, .height = 2}));
  EXPECT_FALSE(convertJpegToBmp(folder.file("in.jpg").c_str(), folder.file("out.bmp").c_str(), {}).failed);
  const Bytes bmp = readBytes(folder.file("out.bmp"));
  // Each row is 9 bytes of pixels and 3 of padding, so the loop below looks at bytes 9 to 11 of
  // both rows.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  for (size_t row = 0; row < 2; ++row)
    EXPECT_EQ(Bytes(bmp.begin() + 54 + 12 * row + 9, bmp.begin() + 54 + 12 * row + 12), Bytes(3, 0));
}

struct FailureCase {
  const char* name;
  std::string input;  // a file name in the folder, written from `bytes` unless empty
  Bytes bytes;
  std::string output;
  std::string message;  // the whole of standard error
};

// The files of the folder but the tool's standard error, with their contents.
std::map<std::string, std::string> folderFiles(const TestFolder& folder) {
  // A map sorted by name makes two snapshots comparable, whatever order the directory lists its
  // files in.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path))
    if (entry.path().filename() != "stderr.txt")
      files[entry.path().filename().string()] = readFile(entry.path().string());
  return files;
}

// A library failure prints its message after the input's name and leaves the folder as it was:
// an older output stays as it was and no new file appears.
TEST(Conversion, FailuresPrintOneMessageAndEndWithStatus255) {
  TestFolder folder;
  const std::string old = folder.file("old.bmp");
  const std::vector<FailureCase> cases = {
      {"cmyk", "cmyk.jpg", encodeJpeg({.components = 4}), old, "BMP output must be grayscale or RGB\n"},
      {"not a jpeg", "text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'}, old, "Not a JPEG file: starts with 0x68 0x65\n"},
      {"empty input", "empty.jpg", Bytes{}, old, "Empty input file\n"},
      {"missing input", "missing.jpg", {}, old, "tkmtool: can't open " + folder.file("missing.jpg") + "\n"},
      {"disk full", "full.jpg", encodeJpeg({}), "/dev/full", "Output file write error --- out of disk space?\n"},
      {"output not creatable", "good.jpg", encodeJpeg({}), folder.file("no/such/dir.bmp"),
       "tkmtool: can't open " + folder.file("no/such/dir.bmp") + "\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The older output is written afresh for each case, so damage done by one case cannot hide in
    // the snapshot of the next.
    writeBytes(old, Bytes{'o', 'l', 'd'});
    if (c.input != "missing.jpg") writeBytes(folder.file(c.input), c.bytes);
    // Taken after the input is written, because inputs pile up in the folder from case to case.
    // Comparing whole snapshots also catches a temporary file left behind under an unexpected
    // name.
    const auto before = folderFiles(folder);
    const ToolResult result =
        runCommand(folder, std::string(TKMTOOL_BIN) + " bmp " + folder.file(c.input) + " " + c.output);
    EXPECT_EQ(result.status, 255);
    // Messages about files that cannot be opened carry the program's name already. The library's
    // messages are expected with the command and the input in front, as in "tkmtool bmp:
    // FOLDER/empty.jpg: Empty input file".
    const bool ours = c.message.rfind("tkmtool: ", 0) == 0;
    EXPECT_EQ(result.err, (ours ? "" : "tkmtool bmp: " + folder.file(c.input) + ": ") + c.message);
    EXPECT_EQ(folderFiles(folder), before);
  }
}

// Refused from the header: no BMP, status 1, and no time or memory spent on the pixels.
TEST(Conversion, PicturesAboveTheSizeLimitAreRefused) {
  struct Case {
    const char* name;
    uint16_t width, height;
    bool refused;
  };
  const Case cases[] = {
      {"65500 x 65500", 65500, 65500, true},   {"16000 x 16000", 16000, 16000, true},
      {"one column too wide", 4097, 16, true}, {"one row too high", 16, 4097, true},
      {"at the limit", 4096, 8, false},
  };
  TestFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the dimensions in the header change; the compressed data is still that of a 16 x 8
    // picture. This gives huge claimed sizes without encoding huge pictures.
    writeBytes(folder.file("in.jpg"), withFrameSize(encodeJpeg({.width = 16, .height = 8}), c.width, c.height));
    // Removed so that the check for a missing output speaks about this case alone.
    std::filesystem::remove(folder.file("out.bmp"));
    const ToolResult result =
        runCommand(folder, std::string(TKMTOOL_BIN) + " bmp " + folder.file("in.jpg") + " " + folder.file("out.bmp"));
    if (c.refused) {
      // A refusal for size ends with 1, unlike the library failures and unopenable files above,
      // which end with 255.
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "tkmtool bmp: " + folder.file("in.jpg") + ": " + std::to_string(c.width) + "x" +
                                std::to_string(c.height) + " pixels, above the limit of 4096x4096\n");
      EXPECT_FALSE(std::filesystem::exists(folder.file("out.bmp")));
    } else {
      // The data stops long before: the library warns and fills the rest.
      EXPECT_EQ(result.status, 0) << result.err;
      // A row of 4096 pixels is 12288 bytes, already a multiple of 4, so the 8 rows need no
      // padding and the file is 98358 bytes long.
      EXPECT_EQ(readBytes(folder.file("out.bmp")).size(), 54u + 4096 * 3 * 8);
    }
  }
}

TEST(Conversion, ViewerNamesItselfInTheCantOpenMessage) {
  TestFolder folder;
  const std::string missing = folder.file("missing.jpg");
  // Called within the test's process, the conversion hands its failure back as a value: the
  // message has no line end, and the status and the stream are separate fields for the caller to
  // act on.
  const LoadFailure failure = convertJpegToBmp(missing.c_str(), folder.file("out.bmp").c_str(), {});
  EXPECT_TRUE(failure.failed);
  EXPECT_EQ(failure.message, "tarnwick: can't open " + missing);
  EXPECT_EQ(failure.status, 255);
  EXPECT_TRUE(failure.onStandardError);
}

// The tools' conversion answers in the process instead of ending it; the caller words the answer.
TEST(Conversion, StreamConversionAnswersWithItsFailure) {
  struct Case {
    const char* name;
    Bytes jpeg;
    int status;  // 0: converted
    std::string message;
  };
  const Case cases[] = {
      {"not a jpeg", Bytes{'h', 'e', 'l', 'l', 'o'}, 255, "in: Not a JPEG file: starts with 0x68 0x65"},
      {"above the limit", withFrameSize(encodeJpeg({.width = 16, .height = 8}), 4097, 16), 1,
       "in: 4097x16 pixels, above the limit of 4096x4096"},
      {"whole", encodeJpeg({}), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* input = std::tmpfile();
    std::FILE* output = std::tmpfile();
    ASSERT_TRUE(input && output);
    std::fwrite(c.jpeg.data(), 1, c.jpeg.size(), input);
    // The stream was just written, so it must be repositioned before it can be read, and the JPEG
    // has to be read from its start.
    std::rewind(input);
    // The third argument is the name that the expected messages begin with.
    const LoadFailure failure = convertJpegStream(input, output, "in");
    EXPECT_EQ(failure.failed, c.status != 0);
    if (c.status != 0) {
      EXPECT_EQ(failure.status, c.status);
    }
    // Checked for the successful case too, where the message must be empty.
    EXPECT_EQ(failure.message, c.message);
    std::fclose(input);
    std::fclose(output);
  }
}

TEST(Conversion, TruncatedJpegWarnsOnceAndStillConverts) {
  TestFolder folder;
  writeBytes(folder.file("cut.jpg"), encodeJpeg({.width = 64, .height = 64, .keepBytes = 900}));
  const ToolResult result =
      runCommand(folder, std::string(TKMTOOL_BIN) + " bmp " + folder.file("cut.jpg") + " " + folder.file("out.bmp"));
  EXPECT_EQ(result.status, 0);
  // Comparing the whole of standard error is what proves that the warning appears once. The status
  // stays 0, and the output has its full size of 54 + 12288 bytes.
  EXPECT_EQ(result.err, "tkmtool bmp: " + folder.file("cut.jpg") + ": Premature end of JPEG file\n");
  EXPECT_EQ(readBytes(folder.file("out.bmp")).size(), 54u + 64 * 64 * 3);
}

TEST(Conversion, ToolUsage) {
  TestFolder folder;
  const std::string tool = TKMTOOL_BIN;
  // Help goes to standard output, which runCommand does not capture, so it is discarded here to
  // keep the test log readable. Both wrong argument counts below must end with status 2.
  EXPECT_EQ(runCommand(folder, tool + " bmp --help >/dev/null").status, 0);
  EXPECT_EQ(runCommand(folder, tool + " bmp only-one.jpg").status, 2);
  EXPECT_EQ(runCommand(folder, tool + " bmp a b c").status, 2);
}

// ---- BMP reading --------------------------------------------------------------------------------

// A file of the 24-bit form as the reading sees it: the two size fields and the pixel run.
Bytes bmpFile(uint32_t width, uint32_t height, const Bytes& run, uint16_t bitCount = 24) {
  // Fields not set below stay zero, among them the pixel offset at byte 10; the 8-bit test fills
  // that in itself.
  Bytes file(54, 0);
  file[0] = 'B';
  file[1] = 'M';
  // Width and height are stored lowest byte first at offsets 18 and 22. All 32 bits are written,
  // so tests can give sizes that do not fit in 16 bits.
  for (int i = 0; i < 4; ++i) {
    file[18 + i] = uint8_t(width >> 8 * i);
    file[22 + i] = uint8_t(height >> 8 * i);
  }
  // The high byte of the field stays zero, which suffices for the 8 and 24 used here.
  file[28] = uint8_t(bitCount);
  file.insert(file.end(), run.begin(), run.end());
  return file;
}

// Adds no row padding, so tests that want padded rows must append it themselves.
Bytes repeated(const Bytes& pixel, size_t times) {
  Bytes run;
  for (size_t i = 0; i < times; ++i) run.insert(run.end(), pixel.begin(), pixel.end());
  return run;
}

constexpr size_t BufferPixels = ScreenBufferBytes / 2;
// Marks buffer pixels that a read has not written. Test data has to avoid colours that pack to
// this value wherever written pixels are counted.
constexpr Rgb565 Untouched = 0x1234;

// Picture reads go into the global picture table, while screen reads go into a buffer owned by the
// fixture and marked in advance to show how far they wrote.
class BmpReading : public testing::Test {
 protected:
  TestFolder folder;
  // Built from folder, so it must stay declared after it: members are initialised in order of
  // declaration.
  std::string path = folder.file("picture.bmp");
  // The 16 extra pixels lie beyond the length that a screen read may fill, so writing past the end
  // changes a marked pixel.
  std::vector<Rgb565> buffer = std::vector<Rgb565>(BufferPixels + 16, Untouched);

  // The table outlives each test and its entries own their pixel arrays. Clearing the entry after
  // the delete keeps a later read or teardown from freeing the same array twice.
  void TearDown() override {
    for (Picture& picture : GraphicsState.PictureTable) {
      delete[] picture.pixels;
      picture = {};
    }
  }
  // Frees what the entry held before reading into it. The reference returned is to the table's
  // entry, so another read with the same number replaces what it shows.
  const Picture& readPicture(const Bytes& file, int number = 12) {
    delete[] GraphicsState.PictureTable[number].pixels;
    GraphicsState.PictureTable[number] = {};
    writeBytes(path, file);
    EXPECT_FALSE(readBmpPicture(path.c_str(), number, GraphicsState.PictureTable[number]).failed);
    return GraphicsState.PictureTable[number];
  }
  // The result is the number of pixels before the first marked one. It is right only if the buffer
  // was marked afresh since the previous read, which is why callers reassign it after each case.
  size_t readScreen(const Bytes& file, Brightness brightness) {
    writeBytes(path, file);
    EXPECT_FALSE(readBmpScreenBuffer(path.c_str(), buffer.data(), brightness).failed);
    size_t written = 0;
    while (written < buffer.size() && buffer[written] != Untouched) ++written;
    return written;
  }
};

TEST_F(BmpReading, PixelPacking) {
  struct Case {
    Bytes bgr;
    Brightness brightness;
    Rgb565 expected;
  };
  // Bytes come in the order blue, green, red, and packing drops the low 3, 2 and 3 bits, so 07 03
  // 07 becomes 0. At a quarter, 0xFF becomes 63, which packs to 7, 15 and 7, or 0x39E7.
  const std::vector<Case> cases = {
      {{0x00, 0x00, 0xFF}, Brightness::Full, 0xF800},    {{0x00, 0xFF, 0x00}, Brightness::Full, 0x07E0},
      {{0xFF, 0x00, 0x00}, Brightness::Full, 0x001F},    {{0xFF, 0xFF, 0xFF}, Brightness::Full, 0xFFFF},
      {{0xFF, 0xFF, 0xFF}, Brightness::Quarter, 0x39E7}, {{0x07, 0x03, 0x07}, Brightness::Full, 0x0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readScreen(bmpFile(1, 1, c.bgr), c.brightness), 1u);
    EXPECT_EQ(buffer[0], c.expected);
    buffer.assign(buffer.size(), Untouched);
    // Reading a picture takes no brightness, so just the full-brightness cases apply to it.
    if (c.brightness == Brightness::Full) { EXPECT_EQ(readPicture(bmpFile(1, 1, c.bgr)).pixels[0], c.expected); }
  }
}

// Every byte value in every channel, at pixel counts around the widths the packing works in
// (and past the blocks a file is read in), against the rule applied pixel by pixel.
TEST_F(BmpReading, EveryPixelFollowsThePackingRule) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  uint32_t seed = 7;
  auto nextByte = [&seed] { return uint8_t((seed = seed * 1103515245 + 12345) >> 16); };
  for (size_t count : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(33), size_t(20000),
                       size_t(70001), size_t(640 * 480)}) {
    SCOPED_TRACE(count);
    Bytes run(count * 3 + count % 3);  // a remainder of one or two bytes is no pixel
    for (uint8_t& byte : run) byte = nextByte();
    // The first pixels become a grey ramp, which puts all 256 byte values into each channel once
    // the count allows it. The bound stops at the last complete pixel: with a count of 1, the 4
    // bytes take the ramp's first step only.
    for (size_t i = 0; i < 256 && 3 * i + 2 < run.size(); ++i)
      run[3 * i] = run[3 * i + 1] = run[3 * i + 2] = uint8_t(i);
    // The expected value for one pixel: red is the third byte, and the brightness shift is applied
    // to each channel before packing.
    auto rule = [&run](size_t i, int shift) {
      return packRgb565(run[3 * i + 2] >> shift, run[3 * i + 1] >> shift, run[3 * i] >> shift);
    };
    // With a count of 17 the height is 4, yet pixel 16 is compared as well: the pixel array holds
    // every complete pixel of the file, including those after the last full row.
    const Picture& picture = readPicture(bmpFile(4, uint32_t(count / 4), run));
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(picture.pixels[i], rule(i, 0)) << "pixel " << i;
    for (Brightness brightness : {Brightness::Full, Brightness::Quarter}) {
      const size_t shown = std::min(count, BufferPixels);
      writeBytes(path, bmpFile(640, 480, run));
      ASSERT_FALSE(readBmpScreenBuffer(path.c_str(), buffer.data(), brightness).failed);
      // The pixel right after the last expected one must keep its mark. When the file fills the
      // buffer, this is the first of the 16 extra pixels.
      ASSERT_EQ(buffer[shown], Untouched);
      for (size_t i = 0; i < shown; ++i)
        ASSERT_EQ(buffer[i], rule(i, brightness == Brightness::Quarter ? 2 : 0)) << "pixel " << i;
      buffer.assign(buffer.size(), Untouched);
    }
  }
}

TEST_F(BmpReading, ScreenBufferFillsOnlyWhatTheFileHolds) {
  struct Case {
    size_t fileLength;
    size_t pixelsWritten;
  };
  const std::vector<Case> cases = {
      {54 + 640 * 480 * 3, 640 * 480},  // exactly 614,400 bytes
      {54, 0},
      {55, 0},
      {56, 0},
      {57, 1},
      {54 + 3 * BufferPixels + 3 * 1000, BufferPixels},  // larger than the buffer: cut at its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileLength);
    Bytes file = bmpFile(640, 480, {});
    // The filler packs to 0x8410, which differs from the mark, so the count is exact. A length of
    // 57 leaves 3 bytes after the header, hence one pixel.
    file.resize(c.fileLength, 0x80);
    EXPECT_EQ(readScreen(file, Brightness::Full), c.pixelsWritten);
    EXPECT_EQ(buffer.back(), Untouched);
    buffer.assign(buffer.size(), Untouched);
  }
}

TEST_F(BmpReading, PictureKeepsOnlyTheRowsItsPixelsFill) {
  struct Case {
    uint32_t width, height;
    size_t pixels;
    uint16_t shownHeight;
  };
  const std::vector<Case> cases = {
      {4, 4, 16, 4},
      {4, 4, 0, 0},               // lengths 55 and 56 hold no pixel
      {4, 4, 5, 1},               // a short file keeps its complete rows
      {0x10008, 0x20002, 16, 2},  // the low 16 bits: 8 x 2
      {6, 0xFFFE0, 7, 1},         // a height beyond the pixels, even after the cut to 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const Picture& picture = readPicture(bmpFile(c.width, c.height, repeated({1, 2, 3}, c.pixels)));
    // Sizes are cut to their low 16 bits before the rows are counted. In the last case 0xFFFE0
    // becomes 65504, but 7 pixels at width 6 fill a single row.
    EXPECT_EQ(picture.width, uint16_t(c.width));
    EXPECT_EQ(picture.height, c.shownHeight);
    // Even a picture with no pixels has an array, so a null pointer is not how an empty picture
    // shows itself.
    EXPECT_NE(picture.pixels, nullptr);
  }
  for (size_t length : {55, 56}) {
    Bytes file = bmpFile(4, 4, {});
    file.resize(length, 0xFF);
    EXPECT_EQ(readPicture(file).height, 0);
  }
}

TEST_F(BmpReading, WidthNotAMultipleOfFourComesOutSheared) {
  // Two stored rows of width 6, each 18 bytes of pixels and 2 of padding: white, then red.
  Bytes run = repeated({0xFF, 0xFF, 0xFF}, 6);
  run.insert(run.end(), {0, 0});
  const Bytes red = repeated({0x00, 0x00, 0xFF}, 6);
  run.insert(run.end(), red.begin(), red.end());
  run.insert(run.end(), {0, 0});
  const Picture& picture = readPicture(bmpFile(6, 2, run));
  ASSERT_EQ(picture.height, 2);  // 13 pixels of 40 bytes: more than 6 x 2
  // The picture's second row begins at byte 18 of the run, where the two padding bytes are. Its
  // first pixel takes them and the 00 at byte 20; the next takes 00 FF 00 from bytes 21 to 23,
  // which is green.
  const std::vector<Rgb565> secondRow(picture.pixels + 6, picture.pixels + 12);
  // The padding starts the second row, which shifts every red pixel into the green channel.
  EXPECT_EQ(secondRow, (std::vector<Rgb565>{0x0000, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0}));
}

TEST_F(BmpReading, EightBitFormIsReadThroughItsColourMap) {
  // What the conversion writes for a grayscale JPEG 3 pixels wide: a grey ramp, rows of 4 bytes.
  Bytes file = bmpFile(3, 2, {}, 8);
  // The 8-bit form needs the offset, stored lowest byte first: 1078 is 0x0436.
  file[10] = uint8_t(1078 & 0xFF);
  file[11] = uint8_t(1078 >> 8);
  // Entry i of the map is grey level i, stored as blue, green, red and a zero.
  for (int i = 0; i < 256; ++i) file.insert(file.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  file.insert(file.end(), {0x00, 0x80, 0xFF, 0x00, 0x40, 0x40, 0x40, 0x00});
  const Picture& picture = readPicture(file);
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 2);
  const Rgb565 grey80 = packRgb565(0x80, 0x80, 0x80), grey40 = packRgb565(0x40, 0x40, 0x40);
  // Here the padding byte of each row is skipped, so a width of 3 comes out straight, unlike the
  // 24-bit rows in the test above.
  EXPECT_EQ(std::vector<Rgb565>(picture.pixels, picture.pixels + 6),
            (std::vector<Rgb565>{0x0000, grey80, 0xFFFF, grey40, grey40, grey40}));

  // Brightness applies to mapped colours as well: white at index 2 comes out as the same 0x39E7 as
  // in the 24-bit form.
  EXPECT_EQ(readScreen(file, Brightness::Quarter), 6u);
  EXPECT_EQ(buffer[2], 0x39E7);

  // The byte removed is padding, not a pixel, and still the row is lost: a row counts only when
  // all 4 of its stored bytes are there.
  file.resize(file.size() - 1);  // the second row is no longer complete
  EXPECT_EQ(readPicture(file, 13).height, 1);
}

TEST_F(BmpReading, UnreadableFilesFailWithStatus1) {
  // The longer of the two is one byte short of the 54-byte header.
  const std::vector<Bytes> shortFiles = {Bytes{}, Bytes(53, 0)};
  for (const Bytes& file : shortFiles) {
    writeBytes(path, file);
    EXPECT_EQ(readBmpPicture(path.c_str(), 0, GraphicsState.PictureTable[0]).status, 1);
    EXPECT_EQ(readBmpScreenBuffer(path.c_str(), buffer.data(), Brightness::Full).status, 1);
    EXPECT_EQ(readBmpPicture(path.c_str(), 0, GraphicsState.PictureTable[0]).message,
              "Damaged picture file (shorter than its header): " + path);
  }
  const std::string missing = folder.file("missing.bmp");
  EXPECT_EQ(readBmpPicture(missing.c_str(), 0, GraphicsState.PictureTable[0]).message,
            "Can't open picture file " + missing);
  EXPECT_EQ(readBmpScreenBuffer(missing.c_str(), buffer.data(), Brightness::Full).message,
            "Can't open picture file " + missing);
}

// A compressed member may expand to any length: a file one byte larger than the largest picture
// within the size limit is refused before it is read (a sparse file here, so it costs no disk).
TEST_F(BmpReading, FilesLargerThanAnyPictureWithinTheLimitAreRefused) {
  writeBytes(path, bmpFile(4096, 4096, {}));
  std::filesystem::resize_file(path, MaxBmpFileBytes + 1);
  const std::string line = "Damaged picture file (larger than a picture of 4096x4096 pixels): " + path;
  EXPECT_EQ(readBmpPicture(path.c_str(), 0, GraphicsState.PictureTable[0]).message, line);
  EXPECT_EQ(readBmpScreenBuffer(path.c_str(), buffer.data(), Brightness::Full).message, line);
  // Exactly at the limit the same file must be read in full, which pins the boundary from both
  // sides.
  std::filesystem::resize_file(path, MaxBmpFileBytes);
  EXPECT_FALSE(readBmpPicture(path.c_str(), 0, GraphicsState.PictureTable[0]).failed);
  EXPECT_EQ(GraphicsState.PictureTable[0].width, 4096);
  EXPECT_EQ(GraphicsState.PictureTable[0].height, 4096);
  delete[] GraphicsState.PictureTable[0].pixels;
  GraphicsState.PictureTable[0] = {};
}

// All pictures together: 500 full screens fit and one pixel more does not; a picture read again
// gives back what it held; nine pictures at the size limit fit, the tenth does not.
TEST(PictureBudget, AllPicturesTogether) {
  // 500 screens of 307200 pixels make 153600000, the whole budget. Nine of the largest make
  // 150994944 and fit, while ten make 167772160.
  constexpr uint64_t Screen = 640 * 480, Largest = 4096 * 4096;
  for (int picture = 0; picture < 500; ++picture) EXPECT_TRUE(notePicturePixels(picture, Screen));
  EXPECT_FALSE(notePicturePixels(499, Screen + 1));
  EXPECT_TRUE(notePicturePixels(499, Screen));
  EXPECT_TRUE(notePicturePixels(0, 0));
  // Picture 0 has just given back one screen, so picture 1 can grow to two. The total is then
  // exactly full again, and the next call fails over a single pixel.
  EXPECT_TRUE(notePicturePixels(1, 2 * Screen));
  EXPECT_FALSE(notePicturePixels(2, Screen + 1));
  // Picture numbers run from 0 to 499, so this one is refused even though it asks for no pixels.
  EXPECT_FALSE(notePicturePixels(500, 0));
  for (int picture = 0; picture < 500; ++picture) notePicturePixels(picture, 0);
  for (int picture = 0; picture < 9; ++picture) EXPECT_TRUE(notePicturePixels(picture, Largest));
  EXPECT_FALSE(notePicturePixels(9, Largest));
  for (int picture = 0; picture < 500; ++picture) notePicturePixels(picture, 0);  // as it was for the other tests
}

// A picture that would take the table past the budget fails before its pixels are reserved.
TEST_F(BmpReading, PictureBeyondTheBudgetFails) {
  writeBytes(path, bmpFile(640, 481, repeated({1, 2, 3}, 640 * 481)));
  // The other 499 pictures each note a full screen, which leaves room for 307200 pixels. The file
  // holds 307840, one row of 640 too many.
  for (int picture = 0; picture < 500; ++picture) notePicturePixels(picture, picture == 0 ? 0 : 640 * 480);
  Picture target{};
  const LoadFailure failure = readBmpPicture(path.c_str(), 0, target);
  // The counts are global, so they are cleared before the checks and a failure here does not
  // disturb later tests.
  for (int picture = 0; picture < 500; ++picture) notePicturePixels(picture, 0);
  EXPECT_EQ(failure.message.rfind("Picture 0: the pictures together would take more than 153600000 pixels", 0), 0u)
      << failure.message;
  EXPECT_EQ(target.pixels, nullptr);
}

}  // namespace
