/*
 * Turns a TOML manifest into an IssueManifest and back. Reading parses the whole file first, then
 * walks the top-level keys, the articles and the pictures, in that order, since a picture's
 * default quality comes from the top level. The table readers of one call share a single error
 * string: a check that fails fills it, and readManifest moves it into the error list before the
 * next step. Writing leaves out values that reading would supply again, so the two directions must
 * agree on defaults and numbering.
 */
#include "authoring/manifest.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include <toml++/toml.h>

#include "common/file_bytes.h"

namespace tarnwick {

namespace {

// Reads one table of the manifest, collecting the first problem with its line.
struct TableReader {
  // Held by reference, so the parsed table must outlive the reader.
  const toml::table& table;
  std::string where;  // "article 3" and the like, empty at the top level
  const std::string& fileName;
  // Shared by the readers of one readManifest call; it holds one problem at a time, and a second
  // failure before it is collected would overwrite the first.
  std::string& error;

  // Returns false so that a check can report and give up in one statement, `return fail(...)`. The
  // line number comes from the node, so passing the offending value rather than its table points
  // the user at the exact place.
  bool fail(const toml::node& node, const std::string& problem) {
    error = fileName + ":" + std::to_string(node.source().begin.line) + ": " + (where.empty() ? "" : where + ": ") +
            problem;
    return false;
  }
  // For problems with no node of their own, such as a missing key: the line is that of the table.
  bool fail(const std::string& problem) { return fail(table, problem); }

  bool onlyKeys(std::initializer_list<std::string_view> known) {
    for (auto&& [key, value] : table) {
      bool ok = false;
      for (std::string_view name : known) ok = ok || key.str() == name;
      if (!ok) return fail(value, "unknown key '" + std::string(key.str()) + "'");
    }
    return true;
  }
  // An absent key is no failure: the result is true and `out` keeps what it held, which is how
  // callers tell absent from empty. The other typed readers below treat absence the same way.
  bool string(std::string_view key, std::optional<std::string>& out) {
    const toml::node* node = table.get(key);
    if (!node) return true;
    if (!node->is_string()) return fail(*node, std::string(key) + " must be a string");
    out = node->value<std::string>();
    return true;
  }
  // Only absence is refused here; a key given as \"\" passes.
  bool requiredString(std::string_view key, std::string& out) {
    std::optional<std::string> value;
    if (!string(key, value)) return false;
    if (!value) return fail(std::string(key) + " is missing");
    out = *value;
    return true;
  }
  // Both bounds are inclusive. The range is checked on the full 64-bit value, so callers can
  // narrow the result without losing bits.
  bool integer(std::string_view key, int64_t low, int64_t high, std::optional<int64_t>& out) {
    const toml::node* node = table.get(key);
    if (!node) return true;
    if (!node->is_integer()) return fail(*node, std::string(key) + " must be an integer");
    int64_t value = *node->value<int64_t>();
    if (value < low || value > high)
      return fail(*node, std::string(key) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
                             " to " + std::to_string(high));
    out = value;
    return true;
  }
  bool boolean(std::string_view key, bool& out) {
    const toml::node* node = table.get(key);
    if (!node) return true;
    if (!node->is_boolean()) return fail(*node, std::string(key) + " must be true or false");
    out = *node->value<bool>();
    return true;
  }
  // The item's number: `number` if given (above the previous one), else the previous plus one.
  bool number(int previous, int capacity, const char* kind, int& out) {
    // With previous = 4, an entry without a number becomes 5, a given 9 is taken as 9, and a given
    // 4 is refused. Callers pass -1 before the first entry, which makes it 0. The upper limit on a
    // given number keeps it within an int.
    std::optional<int64_t> given;
    if (!integer("number", 0, 1 << 30, given)) return false;
    int64_t value = given ? *given : previous + 1;
    if (value <= previous)
      return fail("number " + std::to_string(value) + " does not follow " + std::to_string(previous));
    // The capacity is exclusive because numbers start at 0: a capacity of 100 allows 0 to 99. A
    // number counted on from the previous entry is checked here too.
    if (value >= capacity)
      return fail(std::string(kind) + " number " + std::to_string(value) + " is beyond the " +
                  std::to_string(capacity) + " an archive holds");
    out = int(value);
    return true;
  }
};

// Null means either that the key is absent, which is allowed, or that it has the wrong form. Only
// the second fills the shared error, so the caller must look at that to tell them apart.
const toml::array* arrayOfTables(const toml::table& table, std::string_view key, TableReader& top) {
  const toml::node* node = table.get(key);
  if (!node) return nullptr;
  const toml::array* array = node->as_array();
  if (!array || !array->is_array_of_tables()) {
    top.fail(*node, std::string(key) + " must be written as [[" + std::string(key) + "]] tables");
    return nullptr;
  }
  return array;
}

bool readPlacements(TableReader& reader, const toml::node& node, std::vector<Placement>& out) {
  const toml::array* array = node.as_array();
  if (!array) return reader.fail(node, "placements must be an array of { x, y, picture } tables");
  if (array->size() > PlacementCapacity)
    return reader.fail(node, std::to_string(array->size()) + " placements (at most 30)");
  for (const toml::node& item : *array) {
    const toml::table* table = item.as_table();
    if (!table) return reader.fail(item, "a placement must be a { x, y, picture } table");
    // Counted from 1 for the message: with two placements already in `out`, the next is reported
    // as \"placement 3\". It keeps the article's own prefix and writes to the same error string.
    TableReader placement{*table, reader.where + " placement " + std::to_string(out.size() + 1), reader.fileName,
                          reader.error};
    std::optional<int64_t> x, y, picture;
    // The limit of 65535 is what makes the uint16_t casts below lossless.
    if (!placement.onlyKeys({"x", "y", "picture"}) || !placement.integer("x", 0, 65535, x) ||
        !placement.integer("y", 0, 65535, y) || !placement.integer("picture", 0, 65535, picture))
      return false;
    if (!x || !y || !picture) return placement.fail(item, "needs x, y and picture");
    out.push_back({uint16_t(*x), uint16_t(*y), uint16_t(*picture)});
  }
  return true;
}

bool readArticle(TableReader& reader, int previous, ManifestArticle& article) {
  if (!reader.onlyKeys({"number", "title", "save_name", "text", "stored", "placements"}) ||
      !reader.number(previous, TextCapacity, "article", article.number))
    return false;
  // Until here messages name the entry by its position in the file; once the number is known they
  // name it by that, and placement messages inherit it.
  reader.where = "article " + std::to_string(article.number);
  std::optional<std::string> text;
  if (!reader.string("title", article.title) || !reader.string("save_name", article.saveName) ||
      !reader.string("text", text) || !reader.boolean("stored", article.stored))
    return false;
  // A missing text and an empty one are the same from here on: both mean an empty text.
  article.text = text.value_or("");
  if (article.stored && article.text.empty()) return reader.fail("stored = true needs a text");
  const toml::node* placements = reader.table.get("placements");
  return !placements || readPlacements(reader, *placements, article.placements);
}

// `quality` is the manifest-wide value, used when the picture gives none of its own.
bool readPicture(TableReader& reader, int previous, int quality, ManifestPicture& picture) {
  if (!reader.onlyKeys({"number", "file", "kind", "stored", "quality"}) ||
      !reader.number(previous, PictureIndexCapacity, "picture", picture.number))
    return false;
  reader.where = "picture " + std::to_string(picture.number);
  std::optional<std::string> file, kind;
  std::optional<int64_t> pictureQuality;
  if (!reader.string("file", file) || !reader.string("kind", kind) || !reader.boolean("stored", picture.stored) ||
      !reader.integer("quality", 1, 100, pictureQuality))
    return false;
  picture.file = file.value_or("");
  picture.quality = int(pictureQuality.value_or(quality));
  // A picture without a file is a valid empty member and needs nothing more, but a kind would then
  // describe nothing, so it is refused.
  if (picture.file.empty()) return !kind || reader.fail("kind given without a file");
  // The kind is not guessed from the file name; any picture with a file must state it.
  if (!kind) return reader.fail("kind is missing (\"jpeg\" or \"bmp\")");
  if (*kind == "jpeg")
    picture.kind = JpegPicture;
  else if (*kind == "bmp")
    picture.kind = CompressedBmpPicture;
  else
    return reader.fail("kind \"" + *kind + "\" is neither \"jpeg\" nor \"bmp\"");
  return true;
}

void appendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Six characters and the terminating zero fit.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

void appendKey(std::string& out, const char* key, const std::string& value) {
  out += key;
  out += " = ";
  appendQuoted(out, value);
  out += '\n';
}

}  // namespace

// Expects an empty `manifest` and empty `errors`: entries are appended, numbering continues from
// the last one held, and the result is simply whether `errors` is empty at the end.
bool readManifest(const std::filesystem::path& file, IssueManifest& manifest, std::vector<std::string>& errors) {
  std::string fileName = file.string();
  std::vector<uint8_t> bytes;
  std::string readError;
  if (!readFileBytes(file, bytes, readError, ManifestFileLimit, "a manifest")) {
    errors.push_back(readError);
    return false;
  }
  toml::table table;
  try {
    // A syntax error leaves no table to check, so it is the only problem reported.
    table = toml::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fileName);
  } catch (const toml::parse_error& problem) {
    errors.push_back(fileName + ":" + std::to_string(problem.source().begin.line) + ": " +
                     std::string(problem.description()));
    return false;
  }
  // Each step notes its first problem; the steps go on, so that every entry's problem is listed.
  std::string error;
  // Must wrap each step, as it both collects the error and clears it for the next one. It hands
  // `ok` back so that the loops can keep or drop an entry.
  auto note = [&](bool ok) {
    if (!ok && !error.empty()) errors.push_back(error);
    error.clear();
    return ok;
  };
  TableReader top{table, "", fileName, error};
  std::optional<int64_t> quality;
  note(top.onlyKeys({"font", "intro", "intro_stored", "quality", "article", "picture"}));
  note(top.requiredString("font", manifest.font));
  note(top.requiredString("intro", manifest.intro));
  note(top.boolean("intro_stored", manifest.introStored));
  note(top.integer("quality", 1, 100, quality));
  // Set even if the quality was refused, so that the pictures can still be checked against a
  // usable default.
  manifest.quality = int(quality.value_or(DefaultQuality));

  const toml::array* articles = arrayOfTables(table, "article", top);
  // The error was cleared by the step before, so anything in it now comes from arrayOfTables.
  note(error.empty());
  for (size_t entry = 0; articles && entry < articles->size(); ++entry) {
    // as_table() cannot give null here, because arrayOfTables accepts only arrays made up of
    // tables.
    TableReader reader{*(*articles)[entry].as_table(), "article entry " + std::to_string(entry + 1), fileName, error};
    ManifestArticle article;
    // Taken from the last entry kept, not the last one read: if articles 0 and 1 are kept and the
    // third is refused, a fourth without a number is read as 2.
    int previous = manifest.articles.empty() ? -1 : manifest.articles.back().number;
    if (note(readArticle(reader, previous, article))) manifest.articles.push_back(std::move(article));
  }
  const toml::array* pictures = arrayOfTables(table, "picture", top);
  note(error.empty());
  for (size_t entry = 0; pictures && entry < pictures->size(); ++entry) {
    TableReader reader{*(*pictures)[entry].as_table(), "picture entry " + std::to_string(entry + 1), fileName, error};
    ManifestPicture picture;
    int previous = manifest.pictures.empty() ? -1 : manifest.pictures.back().number;
    if (note(readPicture(reader, previous, manifest.quality, picture))) manifest.pictures.push_back(std::move(picture));
  }
  return errors.empty();
}

// The top-level keys must come before the first [[article]], since in TOML a key belongs to the
// table header above it.
std::string manifestText(const IssueManifest& manifest) {
  std::string out;
  appendKey(out, "font", manifest.font);
  appendKey(out, "intro", manifest.intro);
  if (manifest.introStored) out += "intro_stored = true\n";
  if (manifest.quality != DefaultQuality) out += "quality = " + std::to_string(manifest.quality) + "\n";
  int previous = -1;
  for (const ManifestArticle& article : manifest.articles) {
    out += "\n[[article]]\n";
    // Mirrors TableReader::number: for articles 0, 1 and 5 only the 5 is written.
    if (article.number != previous + 1) out += "number = " + std::to_string(article.number) + "\n";
    previous = article.number;
    if (article.title) appendKey(out, "title", *article.title);
    if (article.saveName) appendKey(out, "save_name", *article.saveName);
    if (!article.text.empty()) appendKey(out, "text", article.text);
    if (article.stored) out += "stored = true\n";
    if (article.placements.empty()) continue;
    out += "placements = [\n";
    // TOML arrays may span lines and end in a comma, so the last placement needs no special case.
    for (const Placement& p : article.placements)
      out += "  { x = " + std::to_string(p.x) + ", y = " + std::to_string(p.y) +
             ", picture = " + std::to_string(p.picture) + " },\n";
    out += "]\n";
  }
  previous = -1;
  for (const ManifestPicture& picture : manifest.pictures) {
    out += "\n[[picture]]\n";
    if (picture.number != previous + 1) out += "number = " + std::to_string(picture.number) + "\n";
    previous = picture.number;
    // Stops before the kind, which readPicture refuses without a file.
    if (picture.file.empty()) continue;
    appendKey(out, "file", picture.file);
    out += picture.kind == JpegPicture ? "kind = \"jpeg\"\n" : "kind = \"bmp\"\n";
    if (picture.stored) out += "stored = true\n";
    // Compared with the manifest's quality, not DefaultQuality, because that is what readPicture
    // falls back on.
    if (picture.quality != manifest.quality) out += "quality = " + std::to_string(picture.quality) + "\n";
  }
  return out;
}

}  // namespace tarnwick
