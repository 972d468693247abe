#pragma once
// The screen state machine, its selection state, and the main menu and contents list screens.
#include <cstdint>

enum class Screen : uint8_t { None, MenuScreen, ListScreen, ReaderScreen };

struct Section {
  uint16_t count, first;
};
constexpr int SectionCount = 4;
extern Section SectionTable[SectionCount];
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
extern uint8_t PendingKey;  // 13, 27, 72 or 80 for one frame, else 0
extern int16_t SelectedSection;
extern int16_t ListCursor;
extern int16_t ListWindowInset;
extern int16_t ListScroll;
extern uint16_t ListScrollUp;

void runMainLoop();

void drawMenuHighlight(int page);
void moveListUp();
void moveListDown();
void drawContentsList(int page);
