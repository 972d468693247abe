// The export of the article on screen: its lines without colour markup, as 130-byte records
// ending in CR LF, into the file the article names.
//
// The file is written whole or not at all: the records go to a new file beside it, which replaces
// the old one only once every byte is written. The name comes from the archive, so it is used only
// when it names a plain file in the current directory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "archive/content.h"
#include "reader/reader.h"

namespace {

constexpr uint8_t MarkupStart = 8;
constexpr int MarkupBytes = 3;
constexpr int TextBytes = 128;  // the record's bytes before its CR LF
constexpr int TemporaryNameAttempts = 100;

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

// A new file beside `name` that no one else uses; nullptr when none can be created.
std::FILE* createTemporary(const std::string& name, std::string& temporary) {
  for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
    temporary = "." + name + "." + std::to_string(attempt) + ".part";
    if (std::FILE* file = std::fopen(temporary.c_str(), "wbx")) return file;
    if (errno != EEXIST) break;
  }
  return nullptr;
}

// Writes `size` bytes as the whole content of `name`; on failure nothing named `name` changes
// and the reason is returned.
std::string replaceFile(const std::string& name, const uint8_t* bytes, size_t size) {
  std::string temporary;
  std::FILE* file = createTemporary(name, temporary);
  if (file == nullptr) return std::strerror(errno);

  bool written = std::fwrite(bytes, 1, size, file) == size;
  int writeError = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeError = errno;
  }
  std::error_code renameError;
  if (written) std::filesystem::rename(temporary, name, renameError);
  if (!written || renameError) {
    std::remove(temporary.c_str());
    return written ? renameError.message() : std::strerror(writeError);
  }
  return {};
}

// One line for a run of exports failing alike, not one for every frame while F2 is held; an
// export that works (empty `failure`) ends the run.
void noteExportResult(const std::string& failure) {
  static std::string reported;
  if (failure == reported) return;
  reported = failure;
  if (!failure.empty()) std::fprintf(stderr, "article not exported: %s\n", failure.c_str());
}

}  // namespace

bool isPlainFileName(const uint8_t* name, size_t capacity) {
  const void* end = std::memchr(name, 0, capacity);
  if (end == nullptr) return false;
  size_t length = static_cast<const uint8_t*>(end) - name;
  if (length == 0) return false;
  std::string_view text(reinterpret_cast<const char*>(name), length);
  if (text == "." || text == "..") return false;
  for (uint8_t c : text) {
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

void exportArticle() {
  if (CurrentArticle >= ArticleCapacity) return;
  const Article& article = Articles[CurrentArticle];
  const char* name = reinterpret_cast<const char*>(article.saveName);
  if (!isPlainFileName(article.saveName, sizeof article.saveName)) {
    noteExportResult("its file name is not a plain file name");
    return;
  }
  // Every line is written, the last one included: it holds the text's last line.
  const size_t size = size_t(article.lineCount) * TextLineBytes;
  if (size > ScreenBufferBytes) {
    noteExportResult(std::string(name) + ": too long");
    return;
  }
  std::memset(ExportBuffer, 0, size);
  for (size_t n = 0; n < article.lineCount; ++n)
    makeRecord(article.lines + n * TextLineBytes, ExportBuffer + n * TextLineBytes);

  std::string failure = replaceFile(name, ExportBuffer, size);
  noteExportResult(failure.empty() ? failure : std::string(name) + ": " + failure);
}
