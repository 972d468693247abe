// The article's pictures, placed in article pixels, scrolled with the text and cut at the band.
#include <algorithm>

#include "archive/content.h"
#include "reader/reader.h"

namespace tarnwick {

void drawEmbeddedPictures(int page) {
  if (ReaderState.CurrentArticle >= ArticleCapacity) return;
  const Article& article = ContentState.Articles[ReaderState.CurrentArticle];
  const int offset = textScrollOffset();
  const int count = std::min<int>(article.placementCount, PlacementCapacity);
  for (int k = 0; k < count; ++k) {  // later placements cover earlier ones
    const Placement& placement = article.placements[k];
    if (placement.picture >= PictureCapacity) continue;
    const Picture& picture = GraphicsState.PictureTable[placement.picture];
    if (picture.pixels == nullptr) continue;
    blitRowsInBand(picture, placement.x, placement.y, offset, page);
  }
}

}  // namespace tarnwick
