#pragma once
// The screenshot key: the page as shown goes into the next free tarnwick-NNNN.png of a folder.
#include <cstdint>
#include <string>

namespace tarnwick {

// "tarnwick-0007.png" for 7.
std::string screenshotName(int number);

// Writes the 640x480 RGB565 `page` into the first tarnwick-NNNN.png of `folder` (from
// `firstNumber` on) that does not exist yet, and says on standard error where it went or why it
// could not. Returns the number used, or 0 when nothing was written.
int saveScreenshot(const std::string& folder, const uint16_t* page, int firstNumber);

}  // namespace tarnwick
