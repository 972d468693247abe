// The keys that open an article: Down on the menu to its section, Enter, Down in the list to its
// row, Enter; then Page Down and a held Down arrow to its line. Every paced press waits long enough
// for the tick counter to allow it (3 ticks of 18.2 Hz are under 10 frames) and is released before
// it could act twice; the pointer is put where no zone of the menu, the list or the band reacts.
#include "shell/article_moment.h"

#include <algorithm>

#include "shell/screens.h"

namespace tarnwick {

namespace {

constexpr uint64_t FirstPress = 30;  // after the tick counter has passed 3
constexpr uint64_t PressApart = 12;
constexpr uint64_t PressHeld = 2;
constexpr int StartStep = 8;        // ScrollSettings.step at start
constexpr int StartBandLines = 25;  // TextBand.lines at start (the full band)
constexpr int PageUnits = StartStep * (StartBandLines - 2);
constexpr int EntryPosition = 1;  // ScrollPosition on entering the reader
constexpr uint8_t DownKey = 0x50, EnterKey = 0x1C, PageDownKey = 0x51, OptionsKey = 0x1F;
// Outside the menu's entries, between the list's hover bands, inside both reader bands.
constexpr int RestX = 0, RestY = 270;

struct Planner {
  Moment& moment;
  uint64_t at = FirstPress;

  void key(uint8_t make, uint64_t down, uint64_t up) {
    moment.events.push_back({.frame = down, .input = MomentInput::KeyDown, .make = make});
    moment.events.push_back({.frame = up, .input = MomentInput::KeyUp, .make = make});
  }
  void press(uint8_t make, int times = 1) {
    for (int i = 0; i < times; ++i, at += PressApart) key(make, at, at + PressHeld);
  }
  void pointerAtRest() {
    moment.events.push_back({.frame = at, .input = MomentInput::Pointer, .x = RestX, .y = RestY});
  }
};

// The scroll position that puts the line first, as far as the reader goes.
int targetPosition(const ArticleMomentWish& wish) {
  const int bottom = StartStep * (wish.lineCount - StartBandLines + 1);
  return std::max(EntryPosition, std::min(StartStep * std::max(wish.line, 0), bottom));
}

}  // namespace

bool articleMoment(const ArticleMomentWish& wish, Moment& moment) {
  int section = -1;
  for (int s = 0; s < SectionCount; ++s)
    if (wish.article >= MenuState.SectionTable[s].first &&
        wish.article < MenuState.SectionTable[s].first + MenuState.SectionTable[s].count)
      section = s;
  if (section < 0) return false;
  moment.events.clear();
  Planner plan{moment};
  plan.press(DownKey, section);
  plan.pointerAtRest();
  plan.press(EnterKey);
  plan.press(DownKey, wish.article - MenuState.SectionTable[section].first);
  plan.press(EnterKey);
  const int target = targetPosition(wish);
  const int pages = (target - EntryPosition) / PageUnits;
  plan.press(PageDownKey, pages);
  // The arrow moves one unit in every frame it is held.
  if (const int units = target - EntryPosition - pages * PageUnits; units > 0) {
    plan.key(DownKey, plan.at, plan.at + uint64_t(units));
    plan.at += uint64_t(units) + PressApart;
  }
  if (wish.options) plan.press(OptionsKey);
  moment.frame = plan.at;
  return true;
}

int articleMomentFirstLine(const ArticleMomentWish& wish) { return targetPosition(wish) / StartStep; }

}  // namespace tarnwick
