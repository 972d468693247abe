/*
 * Draws the menu and the contents list into the viewer's page 0 and copies that page out as 32-bit
 * pixels. Each still starts by copying the menu's background over the page, so nothing of an
 * earlier still remains.
 */
#include "web_edition/html_stills.h"

#include <cstring>

#include "display/display.h"
#include "shell/screens.h"
#include "web_edition/html_pictures.h"

namespace tarnwick {

namespace {

constexpr int StillPage = 0;
// The list's window stands open but for one line each way once it has slid in.
constexpr int OpenInset = 1;

std::vector<uint32_t> drawnPage() {
  std::vector<Rgb565> pixels(size_t(PageWidth) * PageHeight);
  std::memcpy(pixels.data(), pageAddress(StillPage), ScreenBytes);
  return widenedPicture(pixels.data(), PageWidth, PageHeight, false);
}

}  // namespace

std::string menuStillFile(int section) {
  // Sections count from 0 and file names from 1: section 0 gives screens/menu-1.png.
  return section == NoSection ? "screens/menu.png" : "screens/menu-" + std::to_string(section + 1) + ".png";
}

std::vector<uint32_t> menuStill(int section) {
  copyPicture(menuBackground(), StillPage);
  if (section != NoSection) {
    // drawMenuHighlight takes its section from MenuState, so the selection is changed for the
    // drawing and then put back.
    const int16_t selected = MenuState.SelectedSection;
    MenuState.SelectedSection = int16_t(section);
    drawMenuHighlight(StillPage);
    MenuState.SelectedSection = selected;
  }
  return drawnPage();
}

std::vector<uint32_t> listStill() {
  copyPicture(menuBackground(), StillPage);
  drawListWindow(OpenInset, StillPage);
  return drawnPage();
}

}  // namespace tarnwick
