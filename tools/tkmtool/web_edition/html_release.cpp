/*
 * Writes the edition's record as JSON put together from strings. writeRelease first lists and
 * digests the files in the folder, then builds the text from that list, the archive image, the
 * module's facts and the articles' exports, writes it, and adds the record itself to the list for
 * the caller. Article titles and picture sizes come from ContentState and GraphicsState, so the
 * issue in the archive image must be loaded before the call.
 */
#include "web_edition/html_release.h"

#include <algorithm>

#include "archive/archive_image.h"
#include "archive/code_page_437.h"
#include "archive/content.h"
#include "common/edition_folder.h"
#include "common/edition_text.h"
#include "common/file_bytes.h"
#include "display/display.h"
#include "web_edition/article_save.h"
#include "web_edition/file_digest.h"
#include "web_edition/html_page.h"
#include "web_edition/json_text.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

// The value must already be JSON: a string goes through jsonString first, while an object, a list
// or null goes in as it is.
std::string field(const char* name, const std::string& json) { return jsonString(name) + ": " + json; }
std::string field(const char* name, uint64_t number) { return field(name, std::to_string(number)); }

std::string object(const std::vector<std::string>& fields, const std::string& indent = "") {
  std::string text = "{";
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? ", " : "") + fields[i];
  return indent + text + "}";
}

// Each item gets its own line, indented by four spaces to fit a list directly inside the record;
// an empty list is just [].
std::string list(const std::vector<std::string>& items) {
  std::string text = "[";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ",\n    " : "\n    ") + items[i];
  return text + (items.empty() ? "]" : "\n  ]");
}

std::string digestOf(std::span<const uint8_t> bytes) { return jsonString(sha256Hex(bytes)); }

// The member where the archive holds it: its position from the file's start, its length, its digest.
std::vector<std::string> extent(uint64_t position, std::span<const uint8_t> bytes) {
  return {field("offset", position), field("length", uint64_t(bytes.size())), field("sha256", digestOf(bytes))};
}

// Entries come in the order font, intro, texts, pictures. A member's index counts within its kind,
// so the font and the intro are both 0.
std::vector<std::string> members(const ArchiveImage& image) {
  const ArchiveHeaderRecord& header = image.header;
  std::vector<std::string> items;
  auto add = [&](std::vector<std::string> head, const std::vector<std::string>& where) {
    head.insert(head.end(), where.begin(), where.end());
    items.push_back(object(head));
  };
  // The header counts the font's offset from its own end, so HeaderBytes is added: an offset of 0
  // means the first byte after the header.
  add({field("kind", jsonString("font")), field("index", 0)},
      extent(HeaderBytes + uint64_t(header.fontOffset), image.font));
  add({field("kind", jsonString("intro")), field("index", 0)}, extent(introExtent(header).position, image.intro));
  for (size_t n = 0; n < image.texts.size(); ++n)
    add({field("kind", jsonString("text")), field("index", n), field("title", jsonString(titleText(ContentState.Articles[n])))},
        extent(textMemberExtent(header, int(n), image.textEntries[n]).position, image.texts[n]));
  for (size_t n = 0; n < image.pictures.size(); ++n) {
    // A picture without pixels in the table is still listed, with its place and digest, but with
    // width and height 0.
    const Picture& shown = GraphicsState.PictureTable[n];
    const bool loaded = shown.pixels != nullptr;
    add({field("kind", jsonString("picture")), field("index", n),
         field("encoding", jsonString(image.pictures[n].kind == JpegPicture ? "jpeg" : "bmp")),
         field("width", loaded ? shown.width : 0), field("height", loaded ? shown.height : 0)},
        extent(pictureMemberExtent(header, int(n), image.pictureEntries[n]).position, image.pictures[n].bytes));
  }
  return items;
}

std::vector<std::string> fileFields(const EditionFile& f) {
  return {field("file", jsonString(f.file)), field("size", uint64_t(f.size)), field("sha256", jsonString(f.digest))};
}

// A copy in original/, as the list of the edition's files (which the copy is in) gives it.
std::vector<std::string> copied(const std::vector<EditionFile>& files, const std::string& file) {
  // A file that isn't in the list gives no fields, so the record then shows an empty object for
  // the original.
  const auto f = std::find_if(files.begin(), files.end(), [&](const EditionFile& e) { return e.file == file; });
  return f == files.end() ? std::vector<std::string>{} : fileFields(*f);
}

std::string moduleRecord(const ReleaseSources& sources, const std::vector<EditionFile>& files) {
  // Without music the record keeps its module field, with the value null.
  if (!sources.module) return "null";
  std::vector<std::string> fields = copied(files, sources.moduleCopy);
  const ModuleFacts& m = *sources.module;
  const std::string title = shownText({reinterpret_cast<const uint8_t*>(m.title.data()), m.title.size()});
  fields.insert(fields.end(),
                {field("format", jsonString(m.format)), field("title", jsonString(title)),
                 field("channels", m.channels), field("patterns", m.patterns), field("instruments", m.instruments),
                 field("samples", m.samples), field("orders", m.orders)});
  return object(fields);
}

// What F2 saves on each article page: the program's export, where the program writes one.
std::vector<std::string> exports(const std::vector<int>& articles) {
  std::vector<std::string> items;
  for (int number : articles) {
    ArticleSave save;
    // An article without an export is left out, so the list can be shorter than the list of
    // articles; readers must go by the article number, not by the position.
    if (!articleSave(ContentState.Articles[number], save)) continue;
    items.push_back(object({field("article", uint64_t(number)), field("name", jsonString(save.name)),
                            field("length", uint64_t(save.bytes.size())), field("sha256", digestOf(save.bytes))}));
  }
  return items;
}

// Every file under `folder` by its path there, in byte order.
bool editionFiles(const fs::path& folder, std::vector<EditionFile>& files, std::string& error) {
  std::error_code problem;
  std::vector<std::string> names;
  // The error_code forms report trouble in `problem` instead of throwing. Trouble also ends the
  // loop, just as the end of the folder does, so `problem` has to be looked at afterwards.
  for (fs::recursive_directory_iterator it(folder, problem), end; !problem && it != end; it.increment(problem))
    if (it->is_regular_file(problem)) names.push_back(it->path().lexically_relative(folder).generic_string());
  if (problem) {
    error = folder.string() + ": " + problem.message();
    return false;
  }
  // A folder is walked in no set order; sorting makes the record the same for the same files, and
  // the search in writeRelease relies on it.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(folder / name, bytes, error)) return false;
    files.push_back({name, bytes.size(), sha256Hex(bytes)});
  }
  return true;
}

}  // namespace

// On failure `files` may be left holding a part of the list, so it is of use only when the result
// is true.
bool writeRelease(const ReleaseSources& sources, std::vector<EditionFile>& files, std::string& error) {
  files.clear();
  // The list is taken before the record is written, as a file can't hold its own digest.
  if (!editionFiles(sources.folder, files, error)) return false;
  std::vector<std::string> fileItems;
  for (const EditionFile& f : files) fileItems.push_back(object(fileFields(f)));
  const std::string text =
      "{\n  " + field("magazine", jsonString(MagazineTitle)) + ",\n  " + field("issue", jsonString(IssueNumber)) +
      ",\n  " + field("made_by", jsonString("tkmtool html " TARNWICK_VERSION)) + ",\n  " +
      field("original", object(copied(files, sources.archiveCopy))) + ",\n  " +
      field("members", list(members(sources.archive))) + ",\n  " + field("module", moduleRecord(sources, files)) +
      ",\n  " + field("exports", list(exports(sources.articles))) + ",\n  " + field("files", list(fileItems)) + "\n}\n";
  if (!writeTextFile(sources.folder / ReleaseFile, text, error)) return false;
  // Size and digest come from the text in memory, so the record isn't read back.
  const EditionFile record{ReleaseFile, text.size(),
                           sha256Hex({reinterpret_cast<const uint8_t*>(text.data()), text.size()})};
  // Inserting at the lower bound keeps the byte order: release.json goes after pictures/001.png
  // and before screens/menu.png.
  files.insert(std::lower_bound(files.begin(), files.end(), record,
                                [](const EditionFile& a, const EditionFile& b) { return a.file < b.file; }),
               record);
  return true;
}

}  // namespace tarnwick
