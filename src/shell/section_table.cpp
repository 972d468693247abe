// The four sections of the main menu; fixed in the program, not read from the archive.
#include "shell/screens.h"

namespace tarnwick {

MenuStateRecord MenuState;

void setSectionTable() {
  MenuState.SectionTable[0] = {19, 0};
  MenuState.SectionTable[1] = {3, 19};
  MenuState.SectionTable[2] = {7, 23};
  MenuState.SectionTable[3] = {2, 30};
}

}  // namespace tarnwick
