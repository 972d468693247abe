// Drawing primitives as pixel probes on a surface of exactly two pages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "input/input.h"
#include "reader/reader.h"

using namespace tarnwick;

namespace {

// Test glyphs: every row of glyph 1 and of the space lit, glyph 2 only in its leftmost column,
// glyph 16 + r only in row r.
constexpr uint8_t Block = 1;
// A glyph is 16 bytes, one per row from the top, and bit 7 of a row is its leftmost pixel; SetUp
// therefore writes 0x80 for this one.
constexpr uint8_t LeftColumn = 2;
// The sixteen row glyphs take the codes 16 to 31, just below the space at 32, so "\x10\x11" in a
// case means rows 0 and 1.
constexpr uint8_t RowGlyph = 16;
// Ink and Other must differ from each other and from 0, because a pixel of value 0 counts as not
// drawn.
constexpr Rgb565 Ink = 0xABCD;
constexpr Rgb565 Other = 0x1111;

struct Probe {
  int page, x, y;
  Rgb565 expected;  // 0: not drawn
};

class Drawing : public testing::Test {
 protected:
  std::vector<uint8_t> surface = std::vector<uint8_t>(SurfaceBytes, 0);
  std::vector<uint8_t> font = std::vector<uint8_t>(FontBlockBytes, 0);

  void SetUp() override {
    for (int row = 0; row < 16; ++row) {
      font[16 * Block + row] = font[16 * ' ' + row] = 0xFF;
      font[16 * LeftColumn + row] = 0x80;
      font[16 * (RowGlyph + row) + row] = 0xFF;
    }
    GraphicsState.Font = font.data();
    DisplayState.drawBase = surface.data();
    ReaderBandState = {};
  }
  // The vectors die with the fixture, so no global may keep a pointer into them; the picture table
  // entry is cleared because the pointer case fills it.
  void TearDown() override {
    GraphicsState.Font = nullptr;
    DisplayState.drawBase = nullptr;
    ReaderBandState = {};
    GraphicsState.PictureTable[PointerPicture] = {};
  }

  Rgb565 pixel(int page, int x, int y) const {
    Rgb565 value;
    // Nothing checks the coordinates: x = 640 would read column 0 of the next line, which is how
    // some probes look for pixels that ran over the right edge.
    std::memcpy(&value, surface.data() + size_t(page) * PageStride + size_t(y) * BytesPerLine + 2 * x, sizeof value);
    return value;
  }
  size_t drawnPixels() const {
    size_t count = 0;
    // A pixel counts as soon as either of its bytes is set, so anything painted in colour 0 goes
    // unnoticed and the cases have to use other colours.
    for (size_t at = 0; at < surface.size(); at += 2) count += surface[at] || surface[at + 1];
    return count;
  }
  void expectProbes(const std::vector<Probe>& probes) const {
    for (const Probe& p : probes)
      EXPECT_EQ(pixel(p.page, p.x, p.y), p.expected) << "page " << p.page << " at " << p.x << "," << p.y;
  }
};

// The probes fix where the edges of a drawing lie, and the pixel total rules out stray pixels
// anywhere else on the two pages.
struct DrawCase {
  const char* name;
  std::function<void()> draw;
  std::vector<Probe> probes;
  size_t drawnPixels;
};

// GoogleTest finds this overload by its name and prints the case name when a test fails, instead
// of a dump of the bytes of the struct.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class DrawingCases : public Drawing, public testing::WithParamInterface<DrawCase> {};

TEST_P(DrawingCases, Probes) {
  GetParam().draw();
  expectProbes(GetParam().probes);
  EXPECT_EQ(drawnPixels(), GetParam().drawnPixels);
}

// The result only points into pixels, so the vector must outlive it. The size may be smaller than
// the vector: a 4 x 2 picture on RowPixels uses just its first 8 values.
Picture picture(uint16_t width, uint16_t height, std::vector<Rgb565>& pixels) { return {width, height, pixels.data()}; }

// Rows of a 4-pixel-wide picture: row r holds 100 + r, except the key at row 1, column 2.
std::vector<Rgb565> RowPixels = {100, 100, 100, 100, 101, 101, ColourKey, 101, 102, 102, 102, 102, 103, 103, 103, 103};
// 3 x 2 with the key in the middle of its first row.
std::vector<Rgb565> KeyedPixels = {1, ColourKey, 3, 4, 5, 6};

const std::vector<DrawCase> TextCases = {
    {"text_first_column_is_x_plus_1",
     [] { drawText(10, 408, "\x02", Ink, 0); },
     {{0, 10, 408, 0}, {0, 11, 408, Ink}, {0, 12, 408, 0}, {0, 11, 423, Ink}, {0, 11, 424, 0}},
     16},
    {"text_cells_are_8_wide",
     [] { drawText(10, 408, "\x01\x01", Ink, 0); },
     {{0, 10, 408, 0}, {0, 18, 408, Ink}, {0, 19, 408, Ink}, {0, 26, 408, Ink}, {0, 27, 408, 0}},
     2 * 8 * 16},
    {"text_draws_the_space_glyph", [] { drawText(0, 0, " ", Ink, 0); }, {{0, 1, 0, Ink}}, 8 * 16},
    {"text_on_page_1", [] { drawText(10, 408, "\x02", Ink, 1); }, {{1, 11, 408, Ink}, {0, 11, 408, 0}}, 16},
    {"text_x_reduced_to_16_bits", [] { drawText(65536 + 10, 20, "\x02", Ink, 0); }, {{0, 11, 20, Ink}}, 16},
    {"text_line_reduced_to_16_bits",
     [] { drawText(0, -1, "\x01", Ink, 1); },
     {{1, 1, 0, Ink}, {1, 1, 14, Ink}, {1, 1, 15, 0}},
     8 * 15},  // row 0 at line 65535: dropped
    {"text_below_the_surface_is_dropped", [] { drawText(0, 60000, "\x01", Ink, 0); }, {}, 0},
    {"text_cut_at_the_end_of_the_surface",
     [] { drawText(-8, 500, "\x01", Ink, 1); },
     {{1, 0, 500, Ink}, {1, 0, 511, Ink}},
     12},  // only column 0 of lines 500..511 lies inside

    {"band_glyph_strictly_below_top",
     [] { drawBandGlyph(100, 75, Block, Ink, 0); },
     {{0, 101, 80, 0}, {0, 101, 81, Ink}},
     8 * 10},
    {"band_glyph_strictly_above_bottom",
     [] { drawBandGlyph(100, 455, Block, Ink, 0); },
     {{0, 101, 461, Ink}, {0, 101, 462, 0}},
     8 * 7},
    {"band_glyph_cut_at_column_640",
     [] { drawBandGlyph(632, 200, Block, Ink, 0); },
     {{0, 639, 200, Ink}, {0, 0, 201, 0}},
     7 * 16},
    {"band_glyph_at_640_draws_nothing", [] { drawBandGlyph(640, 200, Block, Ink, 0); }, {}, 0},
    {"band_glyph_skips_the_space", [] { drawBandGlyph(100, 200, ' ', Ink, 0); }, {}, 0},

    {"list_glyph_band_colour_on_265_to_279",
     [] { drawListGlyph(100, 264, Block, Ink, Other, 0, 199, 345); },
     {{0, 101, 264, Other}, {0, 101, 265, Ink}, {0, 108, 279, Ink}, {0, 101, 280, 0}},
     8 * 16},
    {"list_glyph_clip_top_strict",
     [] { drawListGlyph(100, 190, Block, Ink, Other, 0, 199, 345); },
     {{0, 101, 199, 0}, {0, 101, 200, Other}},
     8 * 6},
    {"list_glyph_clip_bottom_strict",
     [] { drawListGlyph(100, 330, Block, Ink, Other, 0, 199, 345); },
     {{0, 101, 344, Other}, {0, 101, 345, 0}},
     8 * 15},
    {"list_glyph_skips_the_space", [] { drawListGlyph(100, 264, ' ', Ink, Other, 0, 199, 345); }, {}, 0},

    {"heading_rows_0_and_1_share_line_260",
     [] { drawHeading(10, 120, "\x10\x11", Ink, 0, 0); },
     {{0, 11, 260, Ink}, {0, 19, 260, Ink}},
     2 * 8},
    {"heading_rows_14_and_15_share_line_267",
     [] { drawHeading(10, 120, "\x1e\x1f", Ink, 0, 0); },
     {{0, 11, 267, Ink}, {0, 19, 267, Ink}},
     2 * 8},
    {"heading_at_100_covers_250_to_257",
     [] { drawHeading(10, 100, "\x01", Ink, 0, 0); },
     {{0, 11, 249, 0}, {0, 11, 250, Ink}, {0, 11, 257, Ink}, {0, 11, 258, 0}},
     8 * 8},
    {"heading_moved_right_by_jitter",
     [] { drawHeading(10, 100, "\x01", Ink, 0, 3); },
     {{0, 13, 250, 0}, {0, 14, 250, Ink}, {0, 21, 250, Ink}, {0, 22, 250, 0}},
     8 * 8},
};

// blitRows leaves out the first row of a picture, so 4 rows give 12 pixels and the second row
// lands on the given line. In the band, that row lands on 80 + y - offset: 80 + 30 - 20 = 90.
// blitKeyed leaves out the last column instead: of 3 x 2 pixels 4 remain, and the key among them
// leaves 3.
const std::vector<DrawCase> BlitCases = {
    {"rows_of_a_1_row_picture_draw_nothing", [] { blitRows(picture(4, 1, RowPixels), 20, 30, 0); }, {}, 0},
    {"rows_of_a_2_row_picture_draw_its_second_row_key_included",
     [] { blitRows(picture(4, 2, RowPixels), 20, 30, 0); },
     {{0, 19, 30, 0},
      {0, 20, 30, 101},
      {0, 22, 30, ColourKey},
      {0, 23, 30, 101},
      {0, 24, 30, 0},
      {0, 20, 29, 0},
      {0, 20, 31, 0}},
     4},
    {"rows_of_a_4_row_picture_on_page_1",
     [] { blitRows(picture(4, 4, RowPixels), 20, 30, 1); },
     {{1, 20, 30, 101}, {1, 20, 31, 102}, {1, 20, 32, 103}, {1, 20, 33, 0}},
     12},
    {"rows_left_of_the_surface_are_cut",
     [] { blitRows(picture(4, 2, RowPixels), -2, 0, 0); },
     {{0, 0, 0, ColourKey}, {0, 1, 0, 101}},
     2},
    {"rows_in_band_strictly_inside",
     [] { blitRowsInBand(picture(4, 4, RowPixels), 10, 0, 0, 0); },
     {{0, 10, 80, 0}, {0, 10, 81, 102}, {0, 10, 82, 103}},
     8},
    {"rows_in_band_moved_up_by_the_offset",
     [] { blitRowsInBand(picture(4, 4, RowPixels), 10, 30, 20, 0); },
     {{0, 10, 89, 0}, {0, 10, 90, 101}, {0, 10, 92, 103}, {0, 10, 93, 0}},
     12},
    {"rows_in_band_end_before_the_bottom",
     [] { blitRowsInBand(picture(4, 4, RowPixels), 10, 380, 0, 0); },
     {{0, 10, 460, 101}, {0, 10, 461, 102}, {0, 10, 462, 0}},
     8},
    {"rows_in_band_cut_at_column_640",
     [] { blitRowsInBand(picture(4, 4, RowPixels), 638, 100, 0, 0); },
     {{0, 638, 180, 101}, {0, 639, 180, 101}, {0, 0, 181, 0}},
     6},
    {"keyed_skips_the_key_and_the_last_column",
     [] { blitKeyed(picture(3, 2, KeyedPixels), 50, 60, 0); },
     {{0, 50, 60, 1}, {0, 51, 60, 0}, {0, 52, 60, 0}, {0, 50, 61, 4}, {0, 51, 61, 5}, {0, 52, 61, 0}},
     3},
    {"keyed_1_pixel_wide_draws_nothing", [] { blitKeyed(picture(1, 6, KeyedPixels), 50, 60, 0); }, {}, 0},
    {"pointer_clipped_at_column_639_and_line_479",
     [] {
       // Static, because the picture table still holds the address of these pixels after the
       // lambda returns, until TearDown clears the entry.
       static std::vector<Rgb565> pointer(8 * 4, 7);
       GraphicsState.PictureTable[PointerPicture] = picture(8, 4, pointer);
       MouseState.x = 636;
       MouseState.y = 478;
       drawMousePointer(1);
     },
     {{1, 636, 478, 7}, {1, 639, 479, 7}, {1, 0, 479, 0}, {1, 636, 480, 0}},
     4 * 2},
    {"pointer_not_loaded_draws_nothing", [] { drawMousePointer(0); }, {}, 0},
};

// The case name becomes part of the test name, so it has to be unique within its table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Text, DrawingCases, testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Blits, DrawingCases, testing::ValuesIn(BlitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, CopyPicturePaintsTheVisibleLinesOfOnePage) {
  std::vector<Rgb565> image(ScreenBytes / 2);
  // Setting the lowest bit keeps every value away from 0, so that drawnPixels can count the whole
  // image.
  for (size_t i = 0; i < image.size(); ++i) image[i] = Rgb565(i | 1);
  copyPicture(image.data(), 1);
  expectProbes({{1, 0, 0, image[0]}, {1, 639, 479, image.back()}, {1, 0, 480, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(drawnPixels(), image.size());
}

// Glyph rows are blended in memory blocks, so where they land must not depend on how the surface
// lies in memory: at every start 0..15 bytes past an aligned address, rows of band and list
// glyphs that use every column (the band's edges and column 640 among them) match the glyph
// rule applied pixel by pixel.
TEST(GlyphRule, SameImageWhereverTheSurfaceLiesInMemory) {
  std::vector<uint8_t> font(FontBlockBytes);
  // The factor 37 is odd, so the bytes run through all 256 values before they repeat, and
  // neighbouring rows of a glyph differ.
  for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i * 37 + 11);
  GraphicsState.Font = font.data();
  // This test runs without the fixture, so it has to put back the global band itself at the end.
  const TextBandRecord savedBand = ReaderBandState.TextBand;
  ReaderBandState.TextBand = {80, 462, 25};
  constexpr int ClipTop = 199, ClipBottom = 345;
  // The code wraps at 256: column 78 gives 267, reduced to 11. Reaching the space, 32, would take
  // column 85, and the columns end at 79.
  auto glyphAt = [](int column) { return uint8_t(33 + 3 * column); };  // never the space
  std::vector<Rgb565> expected(SurfaceBytes / 2, 0);
  for (int line = 0; line < PageHeight; ++line)
    for (int column = 0; column < 80; ++column) {
      const int x = 8 + 8 * column, y = (line + 5) / 16 * 16 - 5;  // the glyph row of lines y..y + 15
      const bool band = (y + 5) / 16 % 2 == 0;
      const uint8_t bits = font[16 * glyphAt(column) + (line - y)];
      for (int k = 0; k < 8; ++k) {
        // Bit 7 falls on x + 1 and bit 0 on x + 8, so the glyph at x = 632 ends exactly on column
        // 640. Band glyphs are cut there, while list glyphs have no such limit and their pixels
        // carry on into the next line of the surface.
        const int pixelColumn = x + 8 - k;
        const bool shown =
            band ? ReaderBandState.TextBand.top < line && line < ReaderBandState.TextBand.bottom && pixelColumn < 640
                 : ClipTop < line && line < ClipBottom;
        if (bits >> k & 1 && shown)
          expected[size_t(line) * PageWidth + pixelColumn] = band ? Ink : (265 <= line && line <= 279 ? Ink : Other);
      }
    }
  // Aligning takes up to 15 bytes and the offset up to 15 more, so 32 spare bytes are enough.
  std::vector<uint8_t> storage(SurfaceBytes + 32);
  // The outer remainder turns 16 into 0 when the storage is aligned already; an address ending in
  // 5 gives 11.
  const size_t aligned = (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
  for (size_t offset = 0; offset < 16; ++offset) {
    uint8_t* surface = storage.data() + aligned + offset;
    std::fill(storage.begin(), storage.end(), 0);
    DisplayState.drawBase = surface;
    for (int y = -5; y < PageHeight; y += 16)
      for (int column = 0; column < 80; ++column) {
        // The same choice as for the expected image: even glyph rows go through the band, odd ones
        // through the list.
        if ((y + 5) / 16 % 2 == 0)
          drawBandGlyph(8 + 8 * column, y, glyphAt(column), Ink, 0);
        else
          drawListGlyph(8 + 8 * column, y, glyphAt(column), Ink, Other, 0, ClipTop, ClipBottom);
      }
    // Compares both pages, so pixels that stray onto page 1, where nothing is expected, fail as
    // well.
    EXPECT_EQ(std::memcmp(surface, expected.data(), SurfaceBytes), 0) << "surface at offset " << offset;
  }
  DisplayState.drawBase = nullptr;
  GraphicsState.Font = nullptr;
  ReaderBandState.TextBand = savedBand;
}

// A run must draw exactly what its glyphs drawn one by one draw: across the band's edges and
// the list's highlight band, at column 640, off the top and the bottom of the surface, with
// spaces, at every cell offset and with the surface at odd places in memory.
TEST(GlyphRuns, SameImageAsTheGlyphsOneByOne) {
  std::vector<uint8_t> font(FontBlockBytes);
  for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i * 37 + 11);
  GraphicsState.Font = font.data();
  const TextBandRecord savedBand = ReaderBandState.TextBand;
  ReaderBandState.TextBand = {80, 462, 25};
  struct Case {
    int x, y, count, page, clipTop, clipBottom;
  };
  // A clipBottom of 0 marks a band case; the others are list cases with their own clip lines. The
  // largest count, 200, is also the size of the character and colour arrays below.
  const std::vector<Case> cases = {
      {8, 72, 80, 0, 0, 0},      {8, 455, 80, 1, 0, 0},      {0, 200, 81, 0, 0, 0},     {-1, 100, 5, 0, 0, 0},
      {-9, 100, 5, 0, 0, 0},     {3, 300, 33, 1, 0, 0},      {600, 90, 10, 0, 0, 0},    {8, -5, 80, 0, 0, 0},
      {8, 500, 80, 1, 0, 0},     {8, 65530, 80, 0, 0, 0},    {8, 264, 78, 0, 199, 345}, {8, 257, 78, 1, 263, 281},
      {8, 270, 78, 0, 270, 275}, {5, 250, 200, 0, 199, 345}, {8, 200, 0, 0, 199, 345},  {8, 510, 78, 1, 0, 1000},
  };
  std::vector<uint8_t> characters(200);
  std::vector<Rgb565> colours(200);
  for (size_t i = 0; i < characters.size(); ++i) {
    characters[i] = i % 7 == 3 ? ' ' : uint8_t(i * 5 + 1);
    // Each glyph gets its own colour, so a run that falls out of step with its colours, for
    // instance after a space, gives a different image.
    colours[i] = Rgb565(0x1000 + i * 97);
  }
  // The largest offset is 18, which leaves at least 46 spare bytes behind the surface; they are
  // compared too and reveal writes past its end.
  std::vector<uint8_t> runStorage(SurfaceBytes + 64), oneStorage(SurfaceBytes + 64);
  for (size_t offset : {0, 2, 7, 18}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " x " << c.x << " y " << c.y << " clip " << c.clipTop
                                      << ".." << c.clipBottom);
      std::fill(runStorage.begin(), runStorage.end(), 0x5A);
      // Both buffers need the same background before each case, because they are compared as a
      // whole, and a nonzero one also shows pixels wrongly set to 0.
      std::fill(oneStorage.begin(), oneStorage.end(), 0x5A);
      const bool list = c.clipBottom != 0;
      DisplayState.drawBase = runStorage.data() + offset;
      if (list)
        drawListGlyphRun(c.x, c.y, characters.data(), c.count, Ink, Other, c.page, c.clipTop, c.clipBottom);
      else
        drawBandGlyphRun(c.x, c.y, characters.data(), colours.data(), c.count, c.page);
      DisplayState.drawBase = oneStorage.data() + offset;
      for (int i = 0; i < c.count; ++i)
        if (list)
          drawListGlyph(c.x + 8 * i, c.y, characters[i], Ink, Other, c.page, c.clipTop, c.clipBottom);
        else
          drawBandGlyph(c.x + 8 * i, c.y, characters[i], colours[i], c.page);
      ASSERT_TRUE(runStorage == oneStorage);
    }
  }
  DisplayState.drawBase = nullptr;
  GraphicsState.Font = nullptr;
  ReaderBandState.TextBand = savedBand;
}

TEST(KeyedIntoBuffer, WritesByLineAndRowOffsets) {
  struct Case {
    int width, firstLine;
    std::vector<std::pair<size_t, Rgb565>> expected;  // buffer element, value
  };
  const std::vector<Case> cases = {
      {3, 2, {{1280, 1}, {1283, 4}, {1284, 5}}},  // rows packed at the picture's own width
      {640, 2, {{1280, 1}, {1920, 4}, {1921, 5}}},
      {3, 600, {}},  // beyond the buffer's 350,000 pixels: dropped
  };
  for (const Case& c : cases) {
    std::vector<Rgb565> pixels(size_t(c.width) * 2, ColourKey);
    pixels[0] = 1;
    pixels[size_t(c.width)] = 4;
    pixels[size_t(c.width) + 1] = 5;
    pixels[size_t(c.width) - 1] = pixels[size_t(2 * c.width) - 1] = 9;  // last columns: never drawn
    std::vector<Rgb565> buffer(ScreenBufferBytes / 2, 0);
    blitKeyedIntoBuffer(pixels.data(), c.width, 2, c.firstLine, buffer.data(), ColourKey);
    std::vector<std::pair<size_t, Rgb565>> written;
    // Collects the written elements in ascending order, so the expected lists have to be sorted
    // the same way.
    for (size_t i = 0; i < buffer.size(); ++i)
      if (buffer[i]) written.emplace_back(i, buffer[i]);
    EXPECT_EQ(written, c.expected) << "width " << c.width << " first line " << c.firstLine;
  }
}

TEST(Rgb565Packing, DividesEachChannel) {
  struct Case {
    uint8_t red, green, blue;
    Rgb565 expected;
  };
  // Red and blue are divided by 8 and green by 4, dropping the remainder: 7, 3, 7 becomes 0, while
  // 8, 4, 8 gives 1 in each channel, 0x0800 + 0x0020 + 0x0001 = 0x0821.
  const std::vector<Case> cases = {
      {255, 0, 0, 0xF800}, {0, 255, 0, ColourKey}, {0, 0, 255, 0x001F},
      {7, 3, 7, 0x0000},   {8, 4, 8, 0x0821},      {255, 255, 255, 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(rgb565(c.red, c.green, c.blue), c.expected);
}

}  // namespace
