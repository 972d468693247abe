// The main menu: the four sections are part of the background picture; the selected one gets its
// highlight sprite.
#include "display/display.h"
#include "shell/screens.h"

namespace tarnwick {

// Sections 1 and 2 use pictures 3 and 2, in that order.
constexpr MenuHighlightSprite MenuHighlight[SectionCount] = {{1, 192, 75}, {3, 163, 122}, {2, 173, 174}, {4, 201, 211}};

// An archive without a whole 640x480 picture 9 gets a black screen instead of a copy that would
// read past the picture.
const Rgb565* menuBackground() {
  static const Rgb565 BlackScreen[PageWidth * PageHeight] = {};
  const Picture& picture = GraphicsState.PictureTable[MenuBackgroundPicture];
  bool whole = picture.pixels && picture.width == PageWidth && picture.height == PageHeight;
  return whole ? picture.pixels : BlackScreen;
}

void drawMenuHighlight(int page) {
  if (MenuState.SelectedSection < 0 || MenuState.SelectedSection >= SectionCount) return;
  const MenuHighlightSprite& sprite = MenuHighlight[MenuState.SelectedSection];
  blitRows(GraphicsState.PictureTable[sprite.picture], sprite.x, sprite.y, page);
}

}  // namespace tarnwick
