// A TrueType file has big-endian tables listed in a directory sorted by tag: outlines (glyf with
// its offsets in loca), metrics (head, hhea, hmtx, OS/2, maxp), the character map (cmap), the names
// (name) and the PostScript entry (post). Outlines here are rectangles without instructions; the
// rasteriser fills them with the non-zero rule, so rectangles that touch join seamlessly.
#include "web_edition/web_font.h"

#include <algorithm>
#include <map>
#include <string>

namespace tarnwick {

namespace {

constexpr int GlyphCount = 257;  // .notdef, then one glyph per character code
constexpr int UnitsPerEm = WebFontCellHeight;
// Rows below the baseline, 16 - 12 = 4. Kept positive; fields that want a position below the
// baseline negate it.
constexpr int Descent = WebFontCellHeight - WebFontAscent;

// Big-endian writer: wider values are split down to u8, high byte first, so the result doesn't
// depend on the host's byte order.
struct Bytes {
  std::vector<uint8_t> data;
  void u8(unsigned v) { data.push_back(uint8_t(v)); }
  void u16(unsigned v) { u8(v >> 8), u8(v); }
  // Two's complement: -4 is written as FF FC.
  void s16(int v) { u16(unsigned(uint16_t(int16_t(v)))); }
  void u32(uint32_t v) { u16(v >> 16), u16(v); }
  void tag(const char* t) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(t[i]));
  }
  void zeros(size_t n) { data.insert(data.end(), n, 0); }
  void pad4() {
    while (data.size() % 4) u8(0);
  }
  // Overwrites four bytes that are already there; it doesn't grow the data.
  void put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = uint8_t(v >> (24 - 8 * i));
  }
};

struct Rect {
  int left, right, top, bottom;  // pixel columns [left, right), rows [top, bottom)
};

// Runs of set pixels, joined with the same run of the rows below.
std::vector<Rect> glyphRects(const uint8_t* rows) {
  std::vector<Rect> done, open;
  // The loop runs one row past the cell. That row has no runs, so rectangles still open at the
  // bottom edge are moved to `done`.
  for (int row = 0; row <= WebFontCellHeight; ++row) {
    std::vector<Rect> runs;
    for (int x = 0; row < WebFontCellHeight && x < WebFontCellWidth;) {
      if (!(rows[row] & (0x80 >> x))) {
        ++x;
        continue;
      }
      int end = x;
      while (end < WebFontCellWidth && (rows[row] & (0x80 >> end))) ++end;
      runs.push_back({x, end, row, row + 1});
      x = end;
    }
    for (const Rect& r : open) {
      auto same =
          std::find_if(runs.begin(), runs.end(), [&](const Rect& n) { return n.left == r.left && n.right == r.right; });
      // The new run keeps its own bottom and takes over the older top: equal runs in rows 2, 3 and
      // 4 become one rectangle with top 2 and bottom 5. A run that changes width or position
      // closes the old rectangle and starts another.
      if (same != runs.end())
        same->top = r.top;
      else
        done.push_back(r);
    }
    open = runs;
  }
  return done;
}

// A blank glyph keeps an empty outline and zero counts, which gives it no bytes in glyf.
struct Glyph {
  Bytes outline;
  int xMin = 0, points = 0, contours = 0;
};

// Each rectangle is one clockwise contour of four on-curve points, in units above the baseline.
Glyph glyphOutline(const uint8_t* rows) {
  Glyph glyph;
  const std::vector<Rect> rects = glyphRects(rows);
  if (rects.empty()) return glyph;
  // The extremes start at the opposite ends of the cell, so the first rectangle replaces them.
  int xMin = WebFontCellWidth, xMax = 0, yMin = WebFontAscent, yMax = -Descent;
  std::vector<std::pair<int, int>> points;
  for (const Rect& r : rects) {
    // Flips rows, counted down from the cell's top, into heights above the baseline: row 0 becomes
    // 12 and row 16 becomes -4.
    const int top = WebFontAscent - r.top, bottom = WebFontAscent - r.bottom;
    points.insert(points.end(), {{r.left, top}, {r.right, top}, {r.right, bottom}, {r.left, bottom}});
    xMin = std::min(xMin, r.left), xMax = std::max(xMax, r.right);
    yMin = std::min(yMin, bottom), yMax = std::max(yMax, top);
  }
  Bytes& b = glyph.outline;
  b.s16(int(rects.size())), b.s16(xMin), b.s16(yMin), b.s16(xMax), b.s16(yMax);
  // Index of each contour's last point: 3, 7, 11 and so on.
  for (size_t k = 0; k < rects.size(); ++k) b.u16(unsigned(4 * k + 3));
  b.u16(0);                                            // no instructions
  for (size_t k = 0; k < points.size(); ++k) b.u8(1);  // on-curve, full-size coordinates
  // Coordinates are differences from the previous point, carried on across contours, with every x
  // before the first y. A first rectangle from column 1 to 3 gives x values 1, 2, 0, -2.
  int previous = 0;
  for (auto& p : points) b.s16(p.first - previous), previous = p.first;
  previous = 0;
  for (auto& p : points) b.s16(p.second - previous), previous = p.second;
  b.pad4();
  glyph.xMin = xMin;
  glyph.points = int(points.size());
  glyph.contours = int(rects.size());
  return glyph;
}

// Largest power of two not above n, as an exponent: 10 gives 3. The search fields of cmap and of
// the table directory are built from it.
int floorLog2(int n) {
  int log = 0;
  while ((2 << log) <= n) ++log;
  return log;
}

// Format 4 under Windows Unicode: one segment per run of consecutive code points with consecutive
// glyphs, then the closing 0xFFFF segment.
Bytes characterMap(const std::map<char32_t, int>& glyphOf) {
  struct Segment {
    unsigned start, end;
    int glyph;
  };
  std::vector<Segment> segments;
  // The map iterates in ascending code point order, which the binary search in a format 4 table
  // relies on.
  for (auto [point, glyph] : glyphOf) {
    // Both the point and the glyph must continue the run: 0x41 and 0x42 with glyphs 66 and 67
    // share a segment, but 0x43 with glyph 90 would open a new one.
    if (!segments.empty() && segments.back().end + 1 == point &&
        segments.back().glyph + int(point - segments.back().start) == glyph)
      segments.back().end = unsigned(point);
    else
      segments.push_back({unsigned(point), unsigned(point), glyph});
  }
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const int count = int(segments.size());
  const int selector = floorLog2(count);
  Bytes b;
  b.u16(0), b.u16(1);             // version, one encoding
  b.u16(3), b.u16(1), b.u32(12);  // Windows, Unicode BMP, at offset 12
  // Length is 16 fixed bytes plus four 2-byte arrays: 40 for 3 segments.
  b.u16(4), b.u16(16 + 8 * count), b.u16(0);
  // Search hints in bytes: 3 segments give 6, 4, 1 and 2.
  b.u16(2 * count), b.u16(2 << selector), b.u16(selector), b.u16(2 * count - (2 << selector));
  for (auto& s : segments) b.u16(s.end);
  b.u16(0);
  for (auto& s : segments) b.u16(s.start);
  // The delta is added to the code point modulo 65536 to get the glyph. Point 0x2500 with glyph
  // 197 stores 56261; the closing segment stores 1, so 0xFFFF wraps to glyph 0.
  for (auto& s : segments) b.u16((unsigned(s.glyph) - s.start) & 0xFFFF);
  // A zero range offset means the delta alone gives the glyph, so no glyph array follows.
  for (size_t i = 0; i < segments.size(); ++i) b.u16(0);
  return b;
}

Bytes nameTable(const std::string& family) {
  // PostScript names may not contain spaces.
  const std::string postScript = [&] {
    std::string n;
    for (char c : family)
      if (c != ' ') n += c;
    return n;
  }();
  // The order is that of name ids 1 to 6, since the loop below uses the position as the id.
  const std::string names[] = {family, "Regular", family + " Regular", family, "Version 1.0", postScript};
  Bytes b, strings;
  b.u16(0), b.u16(6), b.u16(6 + 12 * 6);
  for (int id = 1; id <= 6; ++id) {
    const std::string& s = names[id - 1];
    // Length and offset count bytes, two per character, so "Regular" takes 14. The offset is taken
    // before the text is appended and counts from the end of the records.
    b.u16(3), b.u16(1), b.u16(0x409), b.u16(id), b.u16(unsigned(2 * s.size())), b.u16(unsigned(strings.data.size()));
    // Widens each byte to one UTF-16 unit, which is right only for names in ASCII or Latin-1.
    for (unsigned char c : s) strings.u16(c);
  }
  b.data.insert(b.data.end(), strings.data.begin(), strings.data.end());
  return b;
}

Bytes os2Table(const std::map<char32_t, int>& glyphOf) {
  Bytes b;
  b.u16(4), b.s16(WebFontCellWidth), b.u16(400), b.u16(5), b.u16(0);  // version .. fsType
  for (int v : {8, 8, 0, 2, 8, 8, 0, 6}) b.s16(v);                    // subscript and superscript sizes and offsets
  b.s16(1), b.s16(4), b.s16(0);                                       // strikeout size and position, family class
  const uint8_t panose[10] = {2, 0, 0, 9, 0, 0, 0, 0, 0, 0};          // monospaced
  for (uint8_t p : panose) b.u8(p);
  b.u32(1), b.zeros(12);  // Unicode ranges: Basic Latin
  b.tag("NONE");
  b.u16(0x0040 | 0x0080);  // regular, use the typographic metrics
  // Reads the first and last keys, so the map must not be empty.
  b.u16(unsigned(glyphOf.begin()->first)), b.u16(unsigned(std::min<char32_t>(glyphOf.rbegin()->first, 0xFFFF)));
  // The typographic descent is signed, the Windows one a positive distance. Both pairs add up to
  // 16 with no line gap, so lines stack without a seam.
  b.s16(WebFontAscent), b.s16(-Descent), b.s16(0), b.u16(WebFontAscent), b.u16(Descent);
  b.u32(1), b.u32(0x80000000u);                        // code pages: Latin 1, and the PC's 437
  b.s16(7), b.s16(10), b.u16(0), b.u16(32), b.u16(1);  // x and cap heights, default, break, context
  return b;
}

struct Table {
  const char* tag;
  Bytes bytes;
};

// Sum of big-endian 32-bit words, wrapping on overflow, with a short last word filled up with
// zeros: 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
uint32_t checksum(const std::vector<uint8_t>& data, size_t from, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? data[from + i + k] : 0);
    sum += word;
  }
  return sum;
}

std::vector<uint8_t> assemble(std::vector<Table>& tables) {
  // Byte order puts capitals first, so "OS/2" comes before "cmap". Both loops below depend on the
  // order staying as it is from here on.
  std::sort(tables.begin(), tables.end(),
            [](const Table& a, const Table& b) { return std::string(a.tag, 4) < std::string(b.tag, 4); });
  const int count = int(tables.size());
  const int selector = floorLog2(count);
  Bytes file;
  // For 10 tables the search fields are 128, 3 and 32.
  file.u32(0x00010000), file.u16(count), file.u16(16 << selector), file.u16(selector),
      file.u16(16 * count - (16 << selector));
  // Data starts after the 12-byte header and 16 bytes for each table: at 172 for 10 tables.
  size_t offset = 12 + 16 * size_t(count);
  size_t headAt = 0;
  for (Table& t : tables) {
    if (std::string(t.tag, 4) == "head") headAt = offset;
    file.tag(t.tag), file.u32(checksum(t.bytes.data, 0, t.bytes.data.size())), file.u32(uint32_t(offset)),
        file.u32(uint32_t(t.bytes.data.size()));
    // Rounds up as pad4 does when the data is written (5 becomes 8); if the two differed, later
    // offsets would miss their tables. The directory itself records the unpadded length.
    offset += (t.bytes.data.size() + 3) & ~size_t(3);
  }
  for (Table& t : tables) {
    file.data.insert(file.data.end(), t.bytes.data.begin(), t.bytes.data.end());
    file.pad4();
  }
  // Patches the adjustment field, 8 bytes into head, so that the whole file sums to 0xB1B0AFBA.
  // The field has to be zero until now, both for this sum and for head's own checksum in the
  // directory.
  file.put32(headAt + 8, 0xB1B0AFBAu - checksum(file.data, 0, file.data.size()));
  return file.data;
}

}  // namespace

// Builds the outlines and the character map first, then the tables that depend on them. `glyphs`
// must hold at least 4096 bytes, as 16 are read for each of 256 codes without a size check.
std::vector<uint8_t> trueTypeFont(std::span<const uint8_t> glyphs, char32_t (*codePoint)(uint8_t),
                                  const char* familyName) {
  std::vector<Glyph> outlines(GlyphCount);
  // Code c becomes glyph c + 1; glyph 0, .notdef, stays blank.
  for (int code = 0; code < 256; ++code) outlines[code + 1] = glyphOutline(glyphs.data() + 16 * code);
  std::map<char32_t, int> glyphOf;
  // emplace keeps an existing entry, so the lowest code wins a shared code point. The other glyphs
  // stay in the font but can't be reached through the map.
  for (int code = 0; code < 256; ++code) glyphOf.emplace(codePoint(uint8_t(code)), code + 1);

  Bytes glyf, loca, hmtx;
  int maxPoints = 0, maxContours = 0;
  for (const Glyph& g : outlines) {
    // Offset taken before the outline is appended, so it marks the glyph's start. A blank glyph
    // leaves two equal offsets in a row, which is how TrueType marks an empty outline.
    loca.u32(uint32_t(glyf.data.size()));
    glyf.data.insert(glyf.data.end(), g.outline.data.begin(), g.outline.data.end());
    hmtx.u16(WebFontCellWidth), hmtx.s16(g.xMin);
    maxPoints = std::max(maxPoints, g.points), maxContours = std::max(maxContours, g.contours);
  }
  // One more offset than glyphs, 258 in all, because a glyph's length is the distance to the next
  // offset.
  loca.u32(uint32_t(glyf.data.size()));

  Bytes head;
  // The third value is the checksum adjustment, left at zero for assemble to fill in.
  head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
  head.u16(0x000B), head.u16(UnitsPerEm), head.zeros(16);  // flags, em, created and modified
  // The bounding box is the whole cell, from (0, -4) to (8, 12), whatever the glyphs cover.
  head.s16(0), head.s16(-Descent), head.s16(WebFontCellWidth), head.s16(WebFontAscent);
  head.u16(0), head.u16(8), head.s16(2), head.s16(1), head.s16(0);  // style, smallest size, hints, long loca

  Bytes hhea;
  hhea.u32(0x00010000), hhea.s16(WebFontAscent), hhea.s16(-Descent), hhea.s16(0);
  hhea.u16(WebFontCellWidth), hhea.s16(0), hhea.s16(0), hhea.s16(WebFontCellWidth);
  // The closing count promises a full width and bearing pair for each glyph, as the loop above
  // wrote into hmtx.
  hhea.s16(1), hhea.s16(0), hhea.s16(0), hhea.zeros(8), hhea.s16(0), hhea.u16(GlyphCount);

  Bytes maxp;
  maxp.u32(0x00010000), maxp.u16(GlyphCount), maxp.u16(maxPoints), maxp.u16(maxContours);
  maxp.u16(0), maxp.u16(0), maxp.u16(2), maxp.zeros(16);

  Bytes post;
  // Version 3 of post carries no glyph names.
  post.u32(0x00030000), post.u32(0), post.s16(-2), post.s16(1), post.u32(1), post.zeros(16);

  // Tables may be added in any order, since assemble sorts them.
  std::vector<Table> tables;
  tables.push_back({"OS/2", os2Table(glyphOf)});
  tables.push_back({"cmap", characterMap(glyphOf)});
  tables.push_back({"glyf", std::move(glyf)});
  tables.push_back({"head", std::move(head)});
  tables.push_back({"hhea", std::move(hhea)});
  tables.push_back({"hmtx", std::move(hmtx)});
  tables.push_back({"loca", std::move(loca)});
  tables.push_back({"maxp", std::move(maxp)});
  tables.push_back({"name", nameTable(familyName)});
  tables.push_back({"post", std::move(post)});
  return assemble(tables);
}

}  // namespace tarnwick
