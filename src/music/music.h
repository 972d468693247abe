#pragma once

namespace tarnwick {
// Background music: the module tk_theme.xm driven through the audio kit.

// The module, read from the current folder.
constexpr const char* MusicFileName = "tk_theme.xm";

void startMusic();  // prints "%s detected. \n" with the device name
void stopMusic();   // stop, close voices, free the module, close the device

}  // namespace tarnwick
