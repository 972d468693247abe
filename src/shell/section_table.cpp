// The four sections of the main menu; fixed in the program, not read from the archive.
#include "shell/screens.h"

namespace tarnwick {

Section SectionTable[SectionCount];

void setSectionTable() {
  SectionTable[0] = {19, 0};
  SectionTable[1] = {3, 19};
  SectionTable[2] = {7, 23};
  SectionTable[3] = {2, 30};
}

}  // namespace tarnwick
