/*
 * Builds an article's export in memory, checking name and size before touching `save`.
 */
#include "web_edition/article_save.h"

#include "archive/code_page_437.h"
#include "display/display.h"
#include "reader/reader.h"
#include "reader/save_name.h"

namespace tarnwick {

bool articleSave(const Article& article, ArticleSave& save) {
  const std::string_view name = exportName(article);
  const size_t size = size_t(article.lineCount) * TextLineBytes;
  if (saveNameProblem(name) || size > ScreenBufferBytes) return false;
  save.name = shownText({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
  // writeExportRecords gets only a pointer, so the buffer must already have its full size.
  save.bytes.assign(size, 0);
  writeExportRecords(article, save.bytes.data());
  return true;
}

}  // namespace tarnwick
