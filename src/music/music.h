#pragma once
// Background music: the module tk_theme.xm driven through the audio kit.
void startMusic();  // prints "%s detected. \n" with the device name
void stopMusic();   // stop, close voices, free the module, close the device
