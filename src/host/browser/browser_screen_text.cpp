// The screen as text for the browser page. The page keeps it as the canvas's name and description
// and as an invisible layer of the band's lines, each where the reader draws it, so that a screen
// reader can follow the viewer and a visitor can select and copy its text.
#include "host/browser/browser_screen_text.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "archive/code_page_437.h"
#include "archive/content.h"
#include "display/reader_band.h"
#include "reader/reader.h"
#include "shell/screens.h"

namespace tarnwick {

namespace {

// Where the reader draws its lines: glyph columns of 8 pixels from x = 9, rows of 16.
constexpr int BandTextX = 9, BandLineHeight = 16;

// What the page was last told, as the program's state names it.
struct ScreenTextStateRecord {
  int screen = -1;  // the page's screen names, in order: intro, menu, list, reader, options, ended
  int selected = 0, article = 0, topLine = 0, raised = 0, bandTop = 0, bandBottom = 0, bandLines = 0;
  const char* dialogSelected = nullptr;
  bool operator==(const ScreenTextStateRecord&) const = default;
};
ScreenTextStateRecord ScreenTextState;  // what the page was last told

enum ShownScreen { Intro, Menu, List, Reader, Options, Ended };

EM_JS(void, pageScreenText,
      (int screen, const char* title, const char* selected, const char* lines, int x, int top, int lineHeight,
       int bandTop, int bandBottom),
      {
        Module.tarnwickPage.screenText({
          screen : screen,
          title : UTF8ToString(title),
          selected : UTF8ToString(selected),
          lines : UTF8ToString(lines),
          x : x,
          top : top,
          lineHeight : lineHeight,
          bandTop : bandTop,
          bandBottom : bandBottom
        });
      });

// The text without the spaces after it (nothing is drawn there); a name without those before it too.
std::string shownTrimmed(std::span<const uint8_t> bytes) {
  std::string text = shownText(bytes);
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}
std::string shownName(std::span<const uint8_t> bytes) {
  std::string text = shownTrimmed(bytes);
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}
std::string shownName(const char* text) {
  return shownName({reinterpret_cast<const uint8_t*>(text), std::strlen(text)});
}

ScreenTextStateRecord currentScreen(bool starting) {
  ScreenTextStateRecord now;
  if (starting) {
    now.screen = Intro;
  } else if (ReaderDialogState.heading) {
    now.screen = Options;
    now.dialogSelected = ReaderDialogState.selected;
  } else if (ScreenState == Screen::MenuScreen) {
    now.screen = Menu;
    now.selected = MenuState.SelectedSection;
  } else if (ScreenState == Screen::ListScreen) {
    now.screen = List;
    now.selected = MenuState.SelectedSection * 1000 + ListState.ListCursor;
  } else if (ScreenState == Screen::ReaderScreen) {
    now.screen = Reader;
    now.article = ReaderState.CurrentArticle;
    const uint16_t step = ReaderBandState.ScrollSettings.step ? ReaderBandState.ScrollSettings.step : 1;
    const uint16_t fine =
        ReaderState.FineCounter == 0 || ReaderState.FineCounter > step ? step : ReaderState.FineCounter;
    now.topLine = ReaderState.ScrollPosition / step;
    now.raised = ReaderBandState.ScrollSettings.factor * fine;
    now.bandTop = ReaderBandState.TextBand.top;
    now.bandBottom = ReaderBandState.TextBand.bottom;
    now.bandLines = ReaderBandState.TextBand.lines;
  } else {
    now.screen = Ended;
  }
  return now;
}

const char* sectionName(int section) { return section >= 0 && section < SectionCount ? SectionNames[section] : ""; }

std::string listTitle() {
  if (MenuState.SelectedSection < 0 || MenuState.SelectedSection >= SectionCount) return {};
  const int article = MenuState.SectionTable[MenuState.SelectedSection].first + ListState.ListCursor;
  if (article < 0 || article >= ArticleCapacity) return {};
  return shownName(ContentState.Articles[article].title);
}

// The article's lines in the band, as the reader lays them out (markup taken out), one a line.
std::string bandLines(const ScreenTextStateRecord& now) {
  std::string lines;
  if (now.article >= ArticleCapacity) return lines;
  const Article& article = ContentState.Articles[now.article];
  uint8_t colour = 0;
  for (int row = 0; row < now.bandLines; ++row) {
    const int32_t line = now.topLine + row;
    if (row) lines += '\n';
    if (line < 0 || line >= article.lineCount) continue;
    LaidOutLine laidOut;
    layOutTextLine(article.lines + size_t(line) * TextLineBytes, colour, laidOut);
    lines += shownTrimmed({laidOut.characters, size_t(laidOut.columns)});
  }
  return lines;
}

}  // namespace

void tellScreenText(bool starting) {
  const ScreenTextStateRecord now = currentScreen(starting);
  if (now == ScreenTextState) return;
  ScreenTextState = now;
  std::string title, selected, lines;
  int top = 0;
  switch (now.screen) {
    case Menu:
      selected = sectionName(now.selected);
      break;
    case List:
      title = sectionName(MenuState.SelectedSection);
      selected = listTitle();
      break;
    case Reader:
      if (now.article < ArticleCapacity) title = shownName(ContentState.Articles[now.article].title);
      lines = bandLines(now);
      top = now.bandTop - now.raised;
      break;
    case Options:
      title = shownName(ReaderDialogState.heading);
      selected = shownName(now.dialogSelected);
      break;
    default:
      break;
  }
  pageScreenText(now.screen, title.c_str(), selected.c_str(), lines.c_str(), BandTextX, top, BandLineHeight,
                 now.bandTop, now.bandBottom);
}

}  // namespace tarnwick
