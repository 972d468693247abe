#pragma once
// The screen state machine, its selection state, and the main menu and contents list screens.
#include <cstdint>

#include "display/display.h"

namespace tarnwick {

enum class Screen : uint8_t { None, MenuScreen, ListScreen, ReaderScreen };

struct Section {
  uint16_t count, first;
};
constexpr int SectionCount = 4;
// The menu's entries as the menu picture reads.
constexpr const char* SectionNames[SectionCount] = {"ARTICLES", "TUTORIALS", "TECHNIQUES", "ABOUT"};
// The menu's sections and the one selected.
struct MenuStateRecord {
  Section SectionTable[SectionCount]{};
  int16_t SelectedSection = 0;
};
extern MenuStateRecord MenuState;
void setSectionTable();

// The highlight sprite of each section, drawn opaque with blitRows (picture row r on line y + r - 1).
struct MenuHighlightSprite {
  int picture, x, y;
};
extern const MenuHighlightSprite MenuHighlight[SectionCount];
// The mouse rectangle of each section's entry in the menu picture.
struct MenuZone {
  int top, bottom, left, right;  // inclusive
};
extern const MenuZone MenuZones[SectionCount];

extern Screen ScreenState;
// The contents list's own state: the selected title, the window's slide-in inset and the scroll.
struct ListStateRecord {
  int16_t ListCursor = 0;
  int16_t ListWindowInset = 1;
  int16_t ListScroll = 0;
  uint16_t ListScrollUp = 0;
};
extern ListStateRecord ListState;

void runMainLoop();

// The menu and the list stand on picture 9, or on black.
const Rgb565* menuBackground();
void drawMenuHighlight(int page);
void moveListUp();
void moveListDown();
void drawContentsList(int page);
// The list's window over the background and its frame, open but for `inset` lines each way.
void drawListWindow(int inset, int page);

}  // namespace tarnwick
