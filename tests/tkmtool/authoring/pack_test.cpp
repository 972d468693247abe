// tkmtool pack and unpack: the issue folder's text markup and font, the capacities pack refuses,
// and the round trips that must give back the same archive.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "authoring/font_file.h"
#include "authoring/text_markup.h"
#include "common/codec_bytes.h"
#include "common/file_bytes.h"
#include "common/jpeg_memory.h"
#include "common/png_files.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
std::string textOf(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// --- Text markup ---

TEST(TextMarkupTest, RoundTrips) {
  // Both directions are checked against the same row, so `readable` must be the exact spelling the
  // encoder chooses. A spelling that merely decodes correctly belongs in OtherSpellings.
  struct Case {
    std::string readable;
    std::string text;  // the stored bytes
  };
  // Markup is a byte 8, a byte 2 and a colour byte, so `{R}` becomes 08 02 52. Colours that cannot
  // stand in braces fall back to hex: with `{` as the colour, `{#08}{#02}{{` is used because `{{`
  // already means a literal brace. A CR LF pair is a plain line end, while a lone CR or LF is
  // spelled `{#0D}` or `{#0A}`; CR CR LF therefore gives `{#0D}` and then the line end. The row
  // with a zero byte passes its length of 8, since a plain literal would end at the zero.
  const Case cases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"Hello\nworld\n", "Hello\r\nworld\r\n"},
      {"no end", "no end"},
      {"{R}red {w}white", "\x08\x02Rred \x08\x02wwhite"},
      {"{{R}", "{R}"},                   // a literal brace before R}
      {"{}}{#}", "\x08\x02}\x08\x02#"},  // } and # as colours
      {"{#08}{#02}{{", "\x08\x02{"},     // the colour { itself
      {"{#08}{#02}{#0D}x", "\x08\x02\rx"},
      {"☺☻♥⌂ÇüéΩ■", "\x01\x02\x03\x7F\x80\x81\x82\xEA\xFE"},
      {"◘☻", "\x08\x02"},  // 8, 2 at the end of a line: no markup
      {"a{#00}b{#0A}c{#0D}d{#FF}", std::string("a\0b\nc\rd\xFF", 8)},
      {"line{#0D}\n", "line\r\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> text;
    std::string error;
    EXPECT_TRUE(decodeArticleText(c.readable, "t.txt", text, error)) << c.readable << ": " << error;
    EXPECT_EQ(textOf(text), c.text) << c.readable;
    EXPECT_EQ(encodeArticleText(bytesOf(c.text)), c.readable) << c.readable;
  }
}

// These spellings are accepted on input but are not what the encoder writes, so only decoding is
// tested. `{#41}` decodes to `A`, for instance, and `A` encodes as itself.
TEST(TextMarkupTest, OtherSpellings) {
  struct Case {
    std::string readable;
    std::string text;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n"},  // CR LF line ends
      {"\xEF\xBB\xBFhi", "hi"},      // a byte order mark at the start
      {"{#41}{#e9}", "A\xE9"},       // any byte, either case of hex
      {"}", "}"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> text;
    std::string error;
    EXPECT_TRUE(decodeArticleText(c.readable, "t.txt", text, error)) << error;
    EXPECT_EQ(textOf(text), c.text) << c.readable;
  }
}

// This starts from stored bytes instead of readable text, so it catches bytes for which the
// encoder picks a spelling that the decoder reads differently.
TEST(TextMarkupTest, EveryByteSequenceComesBack) {
  std::vector<uint8_t> text;
  for (int i = 0; i < 4096; ++i) text.push_back(uint8_t((i * 7919) >> 3));  // every byte, in odd company
  // Each byte value takes a turn as the colour directly before a line end. The hard ones are 13,
  // giving 08 02 0D 0D 0A, where just the second CR belongs to the line end, and 10, giving 08 02
  // 0A 0D 0A, where the first LF must not be taken for one.
  for (int i = 0; i < 256; ++i) text.insert(text.end(), {8, 2, uint8_t(i), 13, 10});
  std::vector<uint8_t> back;
  std::string error;
  ASSERT_TRUE(decodeArticleText(encodeArticleText(text), "t.txt", back, error)) << error;
  EXPECT_EQ(back, text);
}

// Positions are file, line and column, both counted from 1. In `ok\nab€` the sign is the third
// character of the second line, hence 2:3. For a bad colour the column is that of the character
// inside the braces, and for an unclosed brace that of the brace itself.
TEST(TextMarkupTest, Errors) {
  struct Case {
    std::string readable;
    std::string message;
  };
  const Case cases[] = {
      {"ok\nab€", "t.txt:2:3: character U+20AC '€' is not in code page 437"},
      {"\tx", "t.txt:1:1: character U+0009 is not in code page 437"},
      {"a\u009B2J", "t.txt:1:2: character U+009B is not in code page 437"},  // a control, named only
      {"x{€}", "t.txt:1:3: colour U+20AC '€' is not in code page 437"},
      {"ab{cd", "t.txt:1:3: '{' starts no markup"},
      {"ab{", "t.txt:1:3: '{' starts no markup"},
      {"a\rb", "t.txt:1:2: a CR that ends no line"},
      {"a\xC3", "t.txt:1:2: not UTF-8"},
      {"\xED\xA0\x80", "t.txt:1:1: not UTF-8"},  // a surrogate
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> text;
    std::string error;
    EXPECT_FALSE(decodeArticleText(c.readable, "t.txt", text, error)) << c.readable;
    // Only the start of the error is compared, so a row may leave out explanatory text that
    // follows the expected part. An error shorter than the expected message still fails the
    // comparison.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.readable;
  }
}

// --- Fonts ---

std::vector<uint8_t> sampleGlyphs() {
  // 4096 bytes are 256 glyphs of 16 rows, one byte for each row of 8 pixels.
  std::vector<uint8_t> glyphs(4096);
  // Without `i / 16` the pattern would repeat every 256 bytes, and glyph 16 would equal glyph 0.
  // With it, glyph g starts with 209 * g modulo 256, which differs for all 256 glyphs (0 for glyph
  // 0, 16 for glyph 16), so a reader that takes glyphs from the wrong offset is caught.
  for (size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = uint8_t(i * 13 + i / 16);
  return glyphs;
}

std::vector<uint8_t> gzipped(const std::vector<uint8_t>& in) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // zlib wrapper.
  deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer is sized from `deflateBound` so that the single `deflate` call with `Z_FINISH`
  // below can finish the stream without a loop for more output space.
  std::vector<uint8_t> out(deflateBound(&stream, uLong(in.size())) + 64);
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = uInt(in.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  // `total_out` is the length really produced; the rest of the oversized buffer must go, or the
  // file would end in stray zero bytes.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Builds a PSF2 file whose header says what the caller asks for, whether or not `glyphs` matches
// it. That lets a test declare a wrong size or count, and it means a caller that declares more
// glyphs than it passes must append the remaining bytes itself.
std::vector<uint8_t> psf2(uint32_t count, uint32_t width, uint32_t height, const std::vector<uint8_t>& glyphs) {
  std::vector<uint8_t> file = {0x72, 0xB5, 0x4A, 0x86};
  // The seven words are written low byte first. With the 4 signature bytes they make 32 bytes, the
  // header size given in the second word. Bytes per glyph round the width up to whole bytes: 9x16
  // gives 16 * ((9 + 7) / 8) = 32, and 8x16 gives 16.
  for (uint32_t word : {0u, 32u, 0u, count, height * ((width + 7) / 8), height, width})
    for (int shift = 0; shift < 32; shift += 8) file.push_back(uint8_t(word >> shift));
  file.insert(file.end(), glyphs.begin(), glyphs.end());
  return file;
}

TEST(FontFileTest, Forms) {
  const std::vector<uint8_t> glyphs = sampleGlyphs();
  std::vector<uint8_t> psf1 = psf1FontFile(glyphs);
  std::vector<uint8_t> psf1Of512 = {0x36, 0x04, 0x01, 16};  // 512 glyphs: the first 256 count
  psf1Of512.insert(psf1Of512.end(), glyphs.begin(), glyphs.end());
  // The file needs its full length of 4 header bytes plus 512 * 16 glyph bytes. The second half is
  // 0xAA filler, so a reader that returned it in place of the first 256 glyphs would not match.
  psf1Of512.resize(4 + 8192, 0xAA);
  const std::vector<uint8_t> psf1Gzip = gzipped(psf1);
  std::vector<uint8_t> psf2Long = psf2(512, 8, 16, glyphs);
  // `psf2` appended 256 glyphs under a header that declares 512; these 4096 bytes supply the other
  // half.
  psf2Long.resize(psf2Long.size() + 4096, 0xAA);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string error;  // empty: reads as `glyphs`
  };
  // Some refused rows would fail a length check as well, so they also fix which error wins. `PSF1
  // 8x8` is a bare header, and `PSF2 9x16` carries 4096 bytes where its header calls for 256 * 32
  // = 8192, yet both must be reported for their glyph size.
  const std::vector<Case> cases = {
      {"raw", glyphs, ""},
      {"PSF1", psf1, ""},
      {"PSF1 of 512 glyphs", psf1Of512, ""},
      {"PSF1 gzip", psf1Gzip, ""},
      {"PSF2", psf2Long, ""},
      {"PSF2 gzip", gzipped(psf2Long), ""},
      {"PSF1 8x8", {0x36, 0x04, 0x00, 8}, "PSF1 font has glyphs of 8 rows (8x16 needed)"},
      {"PSF1 short", std::vector<uint8_t>(psf1.begin(), psf1.end() - 1), "font file is shorter than its 256 glyphs"},
      {"PSF2 9x16", psf2(256, 9, 16, glyphs), "PSF2 font has glyphs of 9x16 (8x16 needed)"},
      {"PSF2 128 glyphs", psf2(128, 8, 16, glyphs), "PSF2 font has only 128 glyphs (256 needed)"},
      {"gzip cut short", std::vector<uint8_t>(psf1Gzip.begin(), psf1Gzip.begin() + 40),
       "font file is a damaged gzip file"},
      {"4095 bytes", std::vector<uint8_t>(4095), "font file is neither a PSF font nor 4096 bytes of raw glyphs"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> read;
    std::string error;
    bool ok = readFontBytes(c.file, read, error);
    // An empty expected error doubles as the expectation of success, so a row cannot ask for a
    // failure without also naming its message.
    EXPECT_EQ(ok, c.error.empty()) << c.name << ": " << error;
    if (ok)
      EXPECT_EQ(read, glyphs) << c.name;
    else
      EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(FontFileTest, ConsoleFontHasTheProgressMark) {
  const char* path = "/usr/share/consolefonts/default8x16.psf.gz";
  std::vector<uint8_t> file, glyphs;
  std::string error;
  // The font belongs to the machine running the test, so its absence skips the test instead of
  // failing it.
  if (!readFileBytes(path, file, error)) GTEST_SKIP() << error;
  ASSERT_TRUE(readFontBytes(file, glyphs, error)) << error;
  // Code 254 of code page 437 is a small filled square: some rows full in the middle, none at the top.
  const uint8_t* mark = &glyphs[254 * 16];
  EXPECT_EQ(mark[0], 0);
  EXPECT_EQ(mark[7], mark[8]);
  EXPECT_NE(mark[8], 0);
}

// --- The tool on issue folders ---

RgbImage flat(int width, int height, Rgb888 colour) {
  // Pixels are three bytes each, red, green and blue, in rows from the top with no padding. The
  // index arithmetic in `twoTone` relies on this.
  RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgb.insert(image.rgb.end(), {colour.r, colour.g, colour.b});
  return image;
}

// Top half one colour, bottom half another, so a flip shows.
RgbImage twoTone(int width, int height, Rgb888 top, Rgb888 bottom) {
  RgbImage image = flat(width, height, top);
  // The bottom half starts at a byte offset: for 8x4 that is 8 * 2 * 3 = 48 of 96 bytes. With an
  // odd height the middle row takes the bottom colour.
  for (size_t i = size_t(width) * (height / 2) * 3; i < image.rgb.size(); i += 3) {
    image.rgb[i] = bottom.r;
    image.rgb[i + 1] = bottom.g;
    image.rgb[i + 2] = bottom.b;
  }
  return image;
}

std::vector<uint8_t> png(const RgbImage& image) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(encodePng(image, file, error)) << error;
  return file;
}

// Quality 95 keeps flat colours close to the original but not exact, so tests that look at decoded
// pixels must allow a tolerance.
std::vector<uint8_t> jpeg(const RgbImage& image) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(encodeJpeg(image, 95, file, error)) << error;
  return file;
}

// An issue folder: the manifest's head (font and intro) and the files it names.
struct IssueFolder {
  TestFolder folder;
  // `font` and `intro` have to come before what a test appends: in TOML, a key after an
  // `[[article]]` or `[[picture]]` header belongs to that table and no longer to the top level.
  std::string manifest = "font = \"font.bin\"\nintro = \"intro.png\"\n";
  std::map<std::string, std::vector<uint8_t>> files;

  IssueFolder() {
    // The defaults satisfy pack on their own, so a test adds just what it is about. Assigning to
    // the same name replaces a default, which is how a test supplies a bad intro.
    files["font.bin"] = consoleFont();
    files["intro.png"] = png(flat(640, 480, standardIntroColour));
  }
  std::string path() const { return folder.file("issue"); }
  // The `ASSERT_TRUE` checks require a void return type, and on failure they leave `write` alone:
  // the calling test carries on with an incomplete folder, with the failure recorded.
  void write() const {
    fs::create_directories(path());
    std::string error;
    for (const auto& [name, bytes] : files) {
      // Names may contain folders, such as `a/0.txt`, so the parent is created for each file.
      fs::create_directories(fs::path(path() + "/" + name).parent_path());
      ASSERT_TRUE(writeFileBytes(path() + "/" + name, bytes, error)) << error;
    }
    ASSERT_TRUE(writeFileBytes(path() + "/issue.toml", bytesOf(manifest), error)) << error;
  }
};

// A file that cannot be read records a failure and yields an empty vector, so the caller continues
// and may report a second mismatch.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(readFileBytes(path, bytes, error)) << error;
  return bytes;
}

// Gives the text of a `placements` key. It must directly follow the keys of the article it is
// meant for, because TOML attaches it to the table opened last.
std::string placements(int count) {
  std::string list = "placements = [";
  for (int i = 0; i < count; ++i) list += "{ x = 0, y = " + std::to_string(16 * i) + ", picture = 0 },";
  return list + "]\n";
}

// Each row breaks one rule and keeps clear of the others, since the loop demands exactly one
// error. It also demands that a refused pack leaves the existing archive and its folder as they
// were.
TEST(PackTest, RefusesEachCapacityViolation) {
  std::string incompressible;  // about 100 KB of text that no codec brings under 65,535 bytes
  // A fixed seed gives the same text on every run, and unsigned arithmetic wraps without undefined
  // behaviour.
  uint32_t state = 1;
  // Lines of 128 characters stay within the limit of 130, so the compressed size is what gets
  // refused. With 90 possible characters each carries about 6.5 bits, so 102,400 of them hold
  // roughly 83,000 bytes of information, well over 65,535.
  for (int line = 0; line < 800; ++line) {
    for (int i = 0; i < 128; ++i) {
      state = state * 1103515245 + 12345;
      // The high half of the state is used because the low bits of such a generator repeat after
      // short periods.
      char c = char('!' + (state >> 16) % 90);
      incompressible += c == '{' ? '(' : c;
    }
    incompressible += "\n";
  }
  struct Case {
    const char* name;
    std::string manifest;  // after the font and intro
    std::map<std::string, std::vector<uint8_t>> files;
    // Searched for anywhere in the tool's output, so a row may give just the part that identifies
    // the error.
    std::string message;
  };
  // It sets no number, and the messages below show it counted as article 0. It names `a.txt`,
  // which a row must supply through `a(...)` unless the missing file is the point.
  const std::string article = "[[article]]\ntitle = \"A\"\nsave_name = \"A.TXT\"\ntext = \"a.txt\"\n";
  const std::string picture = "[[picture]]\nfile = \"p.png\"\nkind = \"bmp\"\n";
  const auto a = [](const std::string& text) {
    return std::map<std::string, std::vector<uint8_t>>{{"a.txt", bytesOf(text)}};
  };
  // Limits are probed just past their edge. The save name is 17 + 4 = 21 characters. `{R}` is
  // stored as three bytes, so 128 + 3 makes a line of 131. A width of 4100 is a multiple of 4,
  // leaving the 4096 limit as the rule it breaks. The 65500x65500 case alters the frame size of a
  // 16x16 JPEG, so no image of that size is ever built.
  const std::vector<Case> cases = {
      {"101st article", article + "[[article]]\nnumber = 100\n", a("x\n"),
       "article entry 2: article number 100 is beyond the 100 an archive holds"},
      {"501st picture", "[[picture]]\nnumber = 500\n", {}, "picture number 500 is beyond the 500 an archive holds"},
      {"numbers out of order", "[[article]]\nnumber = 3\n[[article]]\nnumber = 2\n", {}, "number 2 does not follow 3"},
      {"31 placements", article + placements(31), a("x\n"), "article 0: 31 placements (at most 30)"},
      {"placement beyond 16 bits", article + "placements = [{ x = 0, y = 0, picture = 65536 }]\n", a("x\n"),
       "article 0 placement 1: picture 65536 is outside 0 to 65535"},
      {"title of 81",
       "[[article]]\ntitle = \"" + std::string(81, 'T') + "\"\n",
       {},
       "article 0: title is 81 characters (at most 80)"},
      {"save name of 21",
       "[[article]]\nsave_name = \"" + std::string(17, 'S') + ".TXT\"\n",
       {},
       "article 0: save name is 21 characters (at most 20)"},
      {"line of 131 bytes", article, a("ok\n" + std::string(131, 'x') + "\n"),
       "article 0 (a.txt:2): the line is 131 bytes with its markup (at most 130)"},
      {"markup counts in the line", article, a(std::string(128, 'x') + "{R}"),
       "article 0 (a.txt:1): the line is 131 bytes with its markup"},
      {"compressed text over 65,535 bytes", article, a(incompressible), "article 0 (a.txt): the compressed text is "},
      {"character outside the code page", article, a("ok\nab€\n"), "article 0 (a.txt:2:3): character U+20AC"},
      {"title outside the code page", "[[article]]\ntitle = \"€\"\n", {}, "article 0: title: character U+20AC"},
      {"width not a multiple of 4",
       picture,
       {{"p.png", png(flat(6, 4, {1, 2, 3}))}},
       "picture 0 (p.png): is 6x4: the width must be a multiple of 4"},
      {"menu background not 640x480",
       "[[picture]]\nnumber = 9\nfile = \"p.png\"\nkind = \"jpeg\"\n",
       {{"p.png", png(flat(320, 240, {1, 2, 3}))}},
       "picture 9 (p.png): is 320x240: the menu background must be 640x480"},
      {"unknown kind", "[[picture]]\nfile = \"p.png\"\nkind = \"gif\"\n", {}, "kind \"gif\" is neither"},
      {"picture not an image", picture, {{"p.png", bytesOf("GIF89a")}}, "picture 0 (p.png): neither a PNG nor a JPEG"},
      {"intro not 640x480",
       "",
       {{"intro.png", png(flat(320, 240, {1, 2, 3}))}},
       "intro intro.png: is 320x240 (640x480 needed)"},
      {"missing text file", article, {}, "a.txt: cannot open"},
      {"unknown key", "[[article]]\ntitel = \"x\"\n", {}, "unknown key 'titel'"},
      {"picture above the size limit",
       picture,
       {{"p.png", png(flat(4100, 4, {1, 2, 3}))}},
       "picture 0 (p.png): 4100x4 pixels, above the limit of 4096x4096"},
      {"frame header of 65500 x 65500",
       "[[picture]]\nfile = \"p.jpg\"\nkind = \"jpeg\"\n",
       {{"p.jpg", withFrameSize(jpeg(flat(16, 16, {1, 2, 3})), 65500, 65500)}},
       "picture 0 (p.jpg): 65500x65500 pixels, above the limit of 4096x4096"},
  };
  for (const Case& c : cases) {
    IssueFolder issue;
    issue.manifest += c.manifest;
    // Assignment, not insertion: the intro row must replace the valid `intro.png` that the
    // constructor put there.
    for (const auto& [name, bytes] : c.files) issue.files[name] = bytes;
    issue.write();
    std::string archive = issue.folder.file("out/tkm02.dat");
    fs::create_directories(issue.folder.file("out"));
    std::string error;
    // The archive gets its own `out` folder with known old contents, so that both an overwritten
    // archive and a leftover file beside it can be detected afterwards.
    ASSERT_TRUE(writeFileBytes(archive, bytesOf("old archive"), error));
    ToolResult result = runTkmtool("pack " + issue.path() + " " + archive);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << ": " << result.output;
    // Counts the error lines, because a refusal that set off follow-on errors would still contain
    // the expected message.
    size_t errors = 0;
    for (size_t at = result.output.find(": error: "); at != std::string::npos;
         at = result.output.find(": error: ", at + 1))
      ++errors;
    EXPECT_EQ(errors, 1u) << c.name << ": one error: " << result.output;
    EXPECT_EQ(textOf(fileBytes(archive)), "old archive") << c.name;
    // `out` may hold one entry, the old archive.
    EXPECT_EQ(std::distance(fs::directory_iterator(issue.folder.file("out")), fs::directory_iterator()), 1)
        << c.name << ": a temporary file was left";
  }
}

// Status 2 stands for a wrong command line, as opposed to the 1 that the tests above and below
// expect when the arguments are fine but the input or target is refused.
TEST(PackTest, Usage) {
  EXPECT_EQ(runTkmtool("pack").status, 2);
  EXPECT_EQ(runTkmtool("pack a b c").status, 2);
  EXPECT_EQ(runTkmtool("unpack a").status, 2);
  ToolResult help = runTkmtool("pack --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: tkmtool pack [--transliterate] DIR ARCHIVE"), std::string::npos);
}

ArchiveImage readArchive(const std::string& path) {
  ArchiveImage image;
  std::string error;
  EXPECT_TRUE(readArchiveImage(fileBytes(path), image, error)) << error;
  return image;
}

// Packs `issue`, unpacks the archive and packs the result again; returns both archives.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> packUnpackPack(const IssueFolder& issue) {
  // The archives and the unpacked folder stay inside `issue.folder`, so a caller can go on to
  // inspect `first.dat` and `unpacked` as long as `issue` exists. The `EXPECT` checks do not stop
  // at a failed run; the later steps then fail too.
  issue.write();
  std::string first = issue.folder.file("first.dat"), second = issue.folder.file("second.dat");
  std::string unpacked = issue.folder.file("unpacked");
  ToolResult pack = runTkmtool("pack " + issue.path() + " " + first);
  EXPECT_EQ(pack.status, 0) << pack.output;
  ToolResult unpack = runTkmtool("unpack " + first + " " + unpacked);
  EXPECT_EQ(unpack.status, 0) << unpack.output;
  ToolResult again = runTkmtool("pack " + unpacked + " " + second);
  EXPECT_EQ(again.status, 0) << again.output;
  return {fileBytes(first), fileBytes(second)};
}

TEST(PackTest, UnpackThenPackGivesTheSameBytes) {
  IssueFolder issue;
  const Rgb888 red{200, 40, 40}, blue{40, 40, 200};
  // The numbers leave gaps on purpose: articles 0, 2 and 4 must give 5 texts, and pictures 0 to 3,
  // 5 and 7 must give 8 pictures, with the gaps filled by empty members.
  issue.manifest += "[[article]]\ntitle = \"FIRST ☺\"\nsave_name = \"FIRST.TXT\"\ntext = \"a/0.txt\"\n" +
                    placements(2) +
                    "[[article]]\nnumber = 2\ntitle = \"THIRD\"\ntext = \"a/2.txt\"\n"
                    "[[article]]\nnumber = 4\n"  // a last article that is empty
                    "[[picture]]\nfile = \"p/0.png\"\nkind = \"bmp\"\n"
                    "[[picture]]\nfile = \"p/1.png\"\nkind = \"jpeg\"\n"
                    "[[picture]]\nfile = \"p/2.jpg\"\nkind = \"jpeg\"\n"
                    "[[picture]]\nfile = \"p/3.jpg\"\nkind = \"jpeg\"\n"  // 20 lines: no lossless flip
                    "[[picture]]\nnumber = 5\nfile = \"p/5.jpg\"\nkind = \"bmp\"\n"
                    "[[picture]]\nnumber = 7\n";  // a last picture that is empty
  // Covers a literal brace before `}`, an empty line, a line at the limit of exactly 130 bytes and
  // characters outside ASCII. It is already in the encoder's own spelling, which the comparison
  // with the unpacked file depends on.
  issue.files["a/0.txt"] = bytesOf("{W}Hello, {R}world{{}\n\n" + std::string(130, '=') + "\nÇa va? ▓▒░\n");
  issue.files["a/2.txt"] = bytesOf("no line end at the end");
  issue.files["p/0.png"] = png(twoTone(8, 4, red, blue));
  issue.files["p/1.png"] = png(twoTone(64, 48, red, blue));
  issue.files["p/2.jpg"] = jpeg(twoTone(40, 32, red, blue));
  issue.files["p/3.jpg"] = jpeg(twoTone(40, 20, red, blue));
  issue.files["p/5.jpg"] = jpeg(twoTone(16, 16, red, blue));
  auto [first, second] = packUnpackPack(issue);
  EXPECT_EQ(first, second);

  // What unpack wrote: editable files where they come back exactly, the stored member elsewhere.
  std::string unpacked = issue.folder.file("unpacked");
  // The extension follows the stored kind and not the source file: the PNG packed as `jpeg` comes
  // back as `001.jpg`, and the JPEG packed as `bmp` as `005.png`. Picture 3 is 20 lines high, not
  // a whole number of 8-line JPEG blocks, so it is kept as a `.member`.
  for (const char* name :
       {"font.psf", "intro.jpg", "articles/00-first.txt", "articles/02-third.txt", "pictures/000.png",
        "pictures/001.jpg", "pictures/002.jpg", "pictures/003.member", "pictures/005.png"})
    EXPECT_TRUE(fs::exists(unpacked + "/" + name)) << name;
  EXPECT_EQ(textOf(fileBytes(unpacked + "/articles/00-first.txt")), textOf(issue.files["a/0.txt"]));

  // The members hold the pictures upside down: the bottom colour comes first.
  ArchiveImage archive = readArchive(issue.folder.file("first.dat"));
  ASSERT_EQ(archive.pictures.size(), 8u);
  ASSERT_EQ(archive.texts.size(), 5u);
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(expandMember(archive.pictures[0].bytes, bmp));
  // 54 header bytes and 96 pixel bytes. Rows of 8 * 3 = 24 bytes are already a multiple of 4, so
  // BMP row padding adds nothing.
  ASSERT_EQ(bmp.size(), 54u + 8 * 4 * 3);
  // BMP pixels are stored blue, green, red, so offset 2 is the red value of the first pixel: 200
  // for the top colour, 40 for the bottom one.
  EXPECT_EQ(bmp[54 + 2], red.r) << "a BMP member stores the image's top row first";
  for (int p : {1, 2, 3}) {
    RgbImage decoded;
    std::string error;
    ASSERT_TRUE(decodeJpeg(archive.pictures[p].bytes, decoded, error)) << error;
    // Index 2 is the blue value of the first pixel, 200 for the bottom colour and 40 for the top.
    // The tolerance of 8 absorbs JPEG loss and is far smaller than that gap of 160.
    EXPECT_NEAR(decoded.rgb[2], blue.b, 8) << "picture " << p << ": a JPEG member starts with the image's bottom";
    EXPECT_NEAR(decoded.rgb.back(), red.b, 8) << "picture " << p;
  }
  std::vector<uint8_t> empty;
  ASSERT_TRUE(expandMember(archive.pictures[4].bytes, empty));
  EXPECT_EQ(empty.size(), 54u) << "a skipped picture is a BMP of 0x0 pixels, which the viewer loads as empty";
  // Bytes 18 and 22 are the low bytes of the width and height fields in a BMP header.
  EXPECT_EQ(empty[18] | empty[22], 0);
  EXPECT_EQ(archive.pictures[4].kind, uint32_t(CompressedBmpPicture));
  EXPECT_TRUE(expandMember(archive.texts[1], empty) && empty.empty());
  // Titles are padded with spaces to the full 80 bytes, here 5 + 75, with no terminating zero
  // inside the field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(archive.articles[2].title), 80), "THIRD" + std::string(75, ' '));
  EXPECT_EQ(archive.articles[0].title[6], 1) << "☺ is code 1";
  EXPECT_EQ(archive.articles[0].placementCount, 2);
}

// Whatever save name the viewer starts on comes back through unpack and pack unchanged, and pack
// and check warn that F2 will refuse it (F2 never writes outside the folder or over its own files).
TEST(PackTest, SaveNamesF2RefusesComeBackWithAWarning) {
  constexpr const char* Plain = "is not a plain file name: F2 will refuse it";
  constexpr const char* Own = "is a file the viewer uses itself: F2 will refuse it";
  struct Case {
    // The raw bytes and their display differ for control codes, which are shown as their code page
    // 437 glyphs: 0x1B as ←, CR as ♪ and LF as ◙. The warning therefore never prints the control
    // character itself.
    std::string name;  // the record's bytes
    std::string shown;
    const char* warning;
  };
  const Case cases[] = {
      {"..", "..", Plain},
      {".", ".", Plain},
      {"a/b.txt", "a/b.txt", Plain},
      {"/tmp/evil.txt", "/tmp/evil.txt", Plain},
      {"../../evil.txt", "../../evil.txt", Plain},
      {"C:\\X.TXT", "C:\\X.TXT", Plain},
      {"\x1b[2J.TXT", "\u2190[2J.TXT", Plain},
      {"A\rB\nC", "A\u266aB\u25d9C", Plain},
      {"TKM02.dat", "TKM02.dat", Own},
      {"tk_theme.xm", "tk_theme.xm", Own},
      {"temp2", "temp2", Own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The archive is built in memory instead of packed from a manifest, so the save name's bytes
    // reach the record exactly as the row gives them.
    ArchiveImage archive;
    archive.font = consoleFont();
    archive.intro = jpegMember(flatImage(640, 480, standardIntroColour));
    archive.texts.push_back(codecStream(bytesOf("\r\ntext\r\n")));
    std::memcpy(archive.articles[0].saveName, c.name.data(), c.name.size());
    TestFolder folder;
    std::string error;
    ASSERT_TRUE(writeFileBytes(folder.file("in.dat"), writeArchive(archive), error));
    const std::string warning = "warning: article 0: the save name \"" + c.shown + "\" " + c.warning;
    ToolResult check = runTkmtool("check " + folder.file("in.dat"));
    // The name draws a warning, not an error, so the status stays 0 here and for pack below.
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find(warning), std::string::npos) << check.output;
    ToolResult unpack = runTkmtool("unpack " + folder.file("in.dat") + " " + folder.file("issue"));
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    ToolResult pack = runTkmtool("pack " + folder.file("issue") + " " + folder.file("out.dat"));
    ASSERT_EQ(pack.status, 0) << pack.output;
    EXPECT_NE(pack.output.find(warning), std::string::npos) << pack.output;
    EXPECT_EQ(fileBytes(folder.file("out.dat")), fileBytes(folder.file("in.dat")));
    // Checks that unpack did not use the save name as a path. Joined to `issue/articles`,
    // `../../evil.txt` would land in the test folder itself.
    EXPECT_FALSE(fs::exists(folder.file("evil.txt")) || fs::exists(folder.file("issue/a")));
  }
}

TEST(PackTest, UnpackKeepsMembersItCannotWriteBack) {
  // An archive from another writer: a BMP member with a header of its own and a JPEG written
  // directly by an encoder. pack of the unpacked folder must still give the same members.
  TestImage image = flatImage(8, 16, {10, 200, 30});
  std::vector<uint8_t> oddBmp = bmpFile(image);
  oddBmp[38] = 0x13;  // a resolution that pack does not write
  ArchiveImage archive;
  archive.font = consoleFont();
  archive.intro = jpegMember(flatImage(640, 480, standardIntroColour));
  archive.texts.push_back(codecStream(bytesOf("text\r\n")));
  // Copied by length because a string copy would stop at the zero; the `U` behind it must survive
  // the round trip.
  std::memcpy(archive.articles[0].title, "T\0U", 3);
  std::memcpy(archive.articles[0].saveName, "A.TXT\0OLD", 9);  // bytes after the name's zero come back too
  archive.pictures.push_back({CompressedBmpPicture, codecStream(oddBmp)});
  archive.pictures.push_back({JpegPicture, jpegMember(image)});
  std::vector<uint8_t> trailing = codecStream(bytesOf("text\r\n"));
  trailing.push_back(0x5A);  // a byte after the end symbol: the viewer never reads it
  archive.texts.push_back(trailing);
  std::memcpy(archive.articles[1].saveName, "TWENTY.CHARACTERS.XY", 20);  // no terminating zero
  archive.articles[1].placementCount = 1;
  archive.articles[1].placements[0] = {10, 20, 17850};
  TestFolder folder;
  std::string error;
  ASSERT_TRUE(writeFileBytes(folder.file("in.dat"), writeArchive(archive), error));
  ToolResult unpack = runTkmtool("unpack " + folder.file("in.dat") + " " + folder.file("issue"));
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  ToolResult pack = runTkmtool("pack " + folder.file("issue") + " " + folder.file("out.dat"));
  ASSERT_EQ(pack.status, 0) << pack.output;
  EXPECT_EQ(fileBytes(folder.file("out.dat")), fileBytes(folder.file("in.dat")));
  // The manifest marks members that are kept in their stored form. Finding the mark shows that
  // this route was taken for at least one of them.
  EXPECT_NE(textOf(fileBytes(folder.file("issue/issue.toml"))).find("stored = true"), std::string::npos);
  // The viewer starts on what pack made of it.
  fs::copy_file(folder.file("out.dat"), folder.file(ArchiveName));
  EXPECT_EQ(runViewer({folder.path, "at 1 quit\n", "", {"/ns"}, {}, 120}).status, 0);
}

// Through a pipe to standard output the archive comes alone: every message, the closing line
// too, goes to standard error.
TEST(PackTest, AnArchiveOnStandardOutputCarriesNoMessage) {
  IssueFolder issue;
  issue.write();
  const std::string archive = issue.folder.file("a.dat");
  // This ordinary run supplies the reference bytes; the comparison also relies on pack giving the
  // same archive for the same folder each time.
  ASSERT_EQ(runTkmtool("pack " + issue.path() + " " + archive).status, 0);
  const std::string messages = issue.folder.file("messages");
  // Standard error is sent to a file, so `piped.output` holds what came through standard output
  // and nothing else.
  ToolResult piped = runCommand(std::string(TKMTOOL_BIN) + " pack " + issue.path() + " /dev/stdout 2>" + messages);
  ASSERT_EQ(piped.status, 0) << readFile(messages);
  const std::vector<uint8_t> bytes = fileBytes(archive);
  // Compared inside `EXPECT_TRUE` so that a failure prints a size instead of a whole binary
  // archive.
  EXPECT_TRUE(piped.output == std::string(bytes.begin(), bytes.end())) << piped.output.size() << " bytes";
  // The leading newline requires the closing message to start a line of its own after at least one
  // earlier line.
  EXPECT_NE(readFile(messages).find("\ntkmtool pack: wrote /dev/stdout: "), std::string::npos) << readFile(messages);
}

TEST(PackTest, UnpackRefusesAFolderInUse) {
  IssueFolder issue;
  issue.write();
  ASSERT_EQ(runTkmtool("pack " + issue.path() + " " + issue.folder.file("a.dat")).status, 0);
  // The target is the issue folder just packed, which holds the manifest, font and intro.
  ToolResult result = runTkmtool("unpack " + issue.folder.file("a.dat") + " " + issue.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("exists and is not empty"), std::string::npos) << result.output;
}

TEST(PackTest, DemoIssueComesBackByteForByte) {
  std::string demo = std::string(DEMO_DIR) + "/tkm02.dat";
  // The demo archive comes from a separate build step, so a tree without it skips the test.
  if (!fs::exists(demo)) GTEST_SKIP() << "the demo issue is not built";
  TestFolder folder;
  ASSERT_EQ(runTkmtool("unpack " + demo + " " + folder.file("issue")).status, 0);
  ToolResult pack = runTkmtool("pack " + folder.file("issue") + " " + folder.file("again.dat"));
  ASSERT_EQ(pack.status, 0) << pack.output;
  EXPECT_TRUE(fileBytes(folder.file("again.dat")) == fileBytes(demo));
}

}  // namespace
