#pragma once
// What the screen shows, as text, for the browser page: from the program's own state (the screen,
// the selected entry, title or dialog item, and in the reader the article's lines in the band),
// never from its pixels.
namespace tarnwick {

// Tells the page what the screen shows, when that changed since the last time; `starting` while
// the program has not yet started (the intro).
void tellScreenText(bool starting);

}  // namespace tarnwick
