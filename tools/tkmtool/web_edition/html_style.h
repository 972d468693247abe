#pragma once
// The web edition's style.css: the font, its colours on screen and on paper, the whole-number
// scales of the screen look, the reading look wrapped in its selectors and the fixed rules.
#include <string>

namespace tarnwick {

// Which of the pictures the style sheet draws (each where the archive holds it).
struct StylePictures {
  bool headerStrip = false, footerStrip = false, pointer = false;
};

std::string editionStyleSheet(const std::string& fontBase64, const StylePictures& pictures);

}  // namespace tarnwick
