/*
 * Builds repeatable reader and list screens and draws single frames of them. The BusyScreens
 * constructor points the viewer's global state at buffers the object owns, so it must outlive the
 * drawing. prepareReader or prepareScreens then sets up the rest, with the random state at 1, and
 * the matching draw function composes a frame from those globals, background first and mouse
 * pointer last.
 */
#include "support/busy_screens.h"

#include <algorithm>
#include <cstring>

#include "archive/content.h"
#include "display/effects.h"
#include "input/input.h"
#include "reader/reader.h"
#include "shell/screens.h"
#include "support/test_issue.h"

namespace tarnwick {

namespace {

// A different value in every pixel, so that a pixel taken from the wrong place shows.
void texture(std::vector<Rgb565>& pixels, uint32_t seed) {
  for (Rgb565& pixel : pixels) {
    // The seed is a copy, so equal seeds give equal pictures. The upper half is used because the
    // low bits of such a generator repeat quickly.
    seed = seed * 1103515245 + 12345;
    pixel = Rgb565(seed >> 16);
  }
}

constexpr const char* Titles[] = {
    "WELCOME TO ISSUE #02", "HOW TO READ THIS ISSUE", "THE MOUSE",        "SCROLL SPEEDS AND THE TEXT SCREEN",
    "SAVING AN ARTICLE",    "INSIDE TKM02.DAT",       "THE MEMBER CODEC", "PICTURES: JPEG AND BMP MEMBERS"};

}  // namespace

std::vector<uint8_t> busyLines(int count) {
  std::vector<uint8_t> lines(size_t(count) * TextLineBytes, ' ');
  const char colours[] = "WYRG";
  for (int n = 0; n < count; ++n) {
    uint8_t* line = &lines[size_t(n) * TextLineBytes];
    int at = 0;
    for (int column = 0; column < 80 && at < TextLineBytes; ++column) {
      if (column % 20 == 0 && at + 3 < TextLineBytes) {
        line[at++] = 8;
        line[at++] = 2;
        line[at++] = uint8_t(colours[(n + column / 20) % 4]);
      }
      line[at++] = uint8_t('!' + (n * 7 + column) % 90);
    }
  }
  return lines;
}

BusyScreens::BusyScreens() {
  DisplayState = {surface.data(), surface.data(), BytesPerLine, 0};
  const std::vector<uint8_t> console = consoleFont();
  std::copy(console.begin(), console.end(), font.begin());
  GraphicsState.Font = font.data();
  texture(background, 1);
  texture(darkBackground, 2);
  texture(sprite, 3);
  texture(illustration, 4);
  // As 16 is not a multiple of 3, the keyed pixels shift from row to row: rows 0, 1 and 2 begin
  // theirs at columns 0, 2 and 1.
  for (size_t i = 0; i < pointer.size(); i += 3) pointer[i] = ColourKey;
  GraphicsState.PictureTable[PointerPicture] = {16, 16, pointer.data()};
  ReaderBandState.ReaderBackground = darkBackground.data();
  MouseState.x = 300;
  MouseState.y = 270;
}

void BusyScreens::prepareReader() {
  initColourTable();
  GraphicsState.PictureTable[100] = {200, 120, illustration.data()};
  for (int number : {BusyArticle, int(FireArticle)}) {
    Article& article = ContentState.Articles[number];
    article.lines = lines.data();
    article.lineCount = BusyArticleLines;
    article.placementCount = 4;
    article.placements[0] = {20, 0, 100};
    article.placements[1] = {400, 100, 100};
    article.placements[2] = {40, 250, 100};
    article.placements[3] = {420, 330, 100};
  }
  RandomState = 1;
  std::fill(heat.begin(), heat.end(), 0);
  std::fill(fire.begin(), fire.end(), 0);
  FireState.FireHeat = heat.data();
  FireState.FireImage = fire.data();
  buildFirePalette();
  ReaderBandState.TextBand = {80, 462, 25};
  ReaderBandState.ScrollSettings = {8, 2};
  // drawBusyReaderFrame steps the fire only in FireArticle, so select that after this call to
  // include it.
  ReaderState.CurrentArticle = BusyArticle;
  ReaderState.ScrollPosition = BusyPosition;
  ReaderState.FineCounter = 2;
  ReaderState.CurrentColour = 0;
}

void BusyScreens::prepareScreens() {
  GraphicsState.PictureTable[MenuBackgroundPicture] = {640, 480, background.data()};
  for (int picture = 1; picture <= 4; ++picture) GraphicsState.PictureTable[picture] = {160, 40, sprite.data()};
  setSectionTable();
  for (int article = 0; article < ArticleCapacity; ++article) {
    // The copy below leaves out the terminator, so the blanks must already fill the field.
    std::memset(ContentState.Articles[article].title, ' ', sizeof ContentState.Articles[article].title);
    const char* title = Titles[article % 8];
    std::memcpy(ContentState.Articles[article].title, title, std::strlen(title));
  }
  RandomState = 1;
  initParticles();
}

void drawBusyReaderFrame(int page) {
  copyPicture(ReaderBandState.ReaderBackground, page);
  drawArticleText(page);
  drawEmbeddedPictures(page);
  if (ReaderState.CurrentArticle == FireArticle) stepFire(page, textScrollOffset());
  drawMousePointer(page);
}

void drawBusyListFrame(int page) {
  copyPicture(GraphicsState.PictureTable[MenuBackgroundPicture].pixels, page);
  drawContentsList(page);
  stepParticles(page);
  drawMousePointer(page);
}

}  // namespace tarnwick
