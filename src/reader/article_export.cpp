// The export of the article on screen: its lines without colour markup, as 130-byte records
// ending in CR LF, into the file the article names.
//
// The file is written whole or not at all (process/output_file.h). The name comes from the
// archive, so it is used only when saveNameProblem finds nothing against it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "archive/code_page_437.h"
#include "archive/content.h"
#include "process/output_file.h"
#include "reader/colour_markup.h"
#include "reader/reader.h"
#include "reader/save_name.h"

namespace tarnwick {

namespace {

constexpr int TextBytes = 128;  // the record's bytes before its CR LF
constexpr const char* RefusedName = "its file name is not a plain file name";

// Each line is walked with its own removal rule: any byte 8 goes with the two bytes after it,
// whatever they are. Positions the shortened line leaves free stay NUL.
void makeRecord(const uint8_t* line, uint8_t* record) {
  int out = 0;
  for (int in = 0; in < TextLineBytes;) {
    if (line[in] == MarkupStart) {
      in += MarkupBytes;
    } else {
      record[out++] = line[in++];
    }
  }
  record[TextBytes] = '\r';
  record[TextBytes + 1] = '\n';
}


// Writes `size` bytes as the whole content of `name`; on failure nothing named `name` changes
// and the reason is returned.
std::string replaceFile(const std::string& name, const uint8_t* bytes, size_t size) {
  OutputFile output;
  std::string error;
  if (!openOutput(name, output, error, OtherTargets::Refused)) return error;
  if (isViewerFileByIdentity(output.target)) {
    abandonOutput(output);
    return RefusedName;
  }
  if (std::fwrite(bytes, 1, size, output.file) != size) {
    error = std::string("cannot write ") + name + ": " + std::strerror(errno);
    abandonOutput(output);
    return error;
  }
  return commitOutput(output, error) ? std::string() : error;
}

// One line for each press of F2 (the export runs in every frame while it is held): the file
// written, or why not. The name comes from the archive: it is shown in the font's code page, as
// the viewer draws it, so no byte of it reaches the terminal as a control character.
struct ExportStateRecord {
  bool pressReported = false;
  std::string reported;
};
ExportStateRecord ExportState;

void noteExportResult(const std::string& failure, const std::string& name = {}) {
  const std::string line =
      failure.empty() ? "tarnwick: article exported: " + name : "tarnwick: article not exported: " + failure;
  if (ExportState.pressReported && line == ExportState.reported) return;
  ExportState.pressReported = true;
  ExportState.reported = line;
  std::fprintf(stderr, "%s\n", shownText({reinterpret_cast<const uint8_t*>(line.data()), line.size()}).c_str());
}

}  // namespace

std::string_view exportName(const Article& article) {
  const void* end = std::memchr(article.saveName, 0, sizeof article.saveName);
  if (end == nullptr) return {};
  return {reinterpret_cast<const char*>(article.saveName), size_t(static_cast<const uint8_t*>(end) - article.saveName)};
}

void writeExportRecords(const Article& article, uint8_t* records) {
  std::memset(records, 0, size_t(article.lineCount) * TextLineBytes);
  for (size_t n = 0; n < article.lineCount; ++n)
    makeRecord(article.lines + n * TextLineBytes, records + n * TextLineBytes);
}

void exportArticle() {
  if (ReaderState.CurrentArticle >= ArticleCapacity) return;
  const Article& article = ContentState.Articles[ReaderState.CurrentArticle];
  const std::string name(exportName(article));
  if (saveNameProblem(name)) {
    noteExportResult(RefusedName);
    return;
  }
  // Every line is written, the last one included: it holds the text's last line.
  const size_t size = size_t(article.lineCount) * TextLineBytes;
  if (size > ScreenBufferBytes) {
    noteExportResult(name + ": too long");
    return;
  }
  writeExportRecords(article, ReaderState.ExportBuffer);
  std::string failure = replaceFile(name, ReaderState.ExportBuffer, size);
  noteExportResult(failure, name);
}

void endExportPress() { ExportState.pressReported = false; }

}  // namespace tarnwick
