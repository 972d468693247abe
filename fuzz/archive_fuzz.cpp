// Arbitrary bytes as an archive: the whole-archive reader checks every offset, length, count and
// kind and never reads outside the bytes. An archive it accepts is written again and must read
// back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "archive/archive_layout.h"

using namespace tarnwick;

namespace {

bool sameImage(const ArchiveImage& a, const ArchiveImage& b) {
  if (a.font != b.font || a.intro != b.intro || a.texts != b.texts || a.pictures.size() != b.pictures.size())
    return false;
  for (size_t i = 0; i < a.pictures.size(); ++i)
    if (a.pictures[i].kind != b.pictures[i].kind || a.pictures[i].bytes != b.pictures[i].bytes) return false;
  std::vector<uint8_t> left(ArticleRecordBytes), right(ArticleRecordBytes);
  for (int i = 0; i < TextCapacity; ++i) {
    formatArticleRecord(a.articles[i], left.data());
    formatArticleRecord(b.articles[i], right.data());
    if (left != right) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArchiveImage image;
  std::string error;
  if (!readArchiveImage({data, size}, image, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  ArchiveImage again;
  if (!readArchiveImage(writeArchive(image), again, error) || !sameImage(image, again)) std::abort();
  return 0;
}
