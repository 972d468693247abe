#pragma once

namespace tarnwick {
// The fixed parts of the web edition's style sheet and its script. The style sheet has three
// parts: the screen look (the viewer's 640x480 geometry, the default), the reading look (the text
// reflowed for small windows, nested rules that the edition wraps in its selectors) and the
// additions for print (nested as well). The issue adds its font, colours and pictures.
extern const char* const ScreenLookStyle;
extern const char* const ReadingLookStyle;
extern const char* const PrintStyle;
// Sets the look chosen before, ahead of the first paint (inline in every page's head).
extern const char* const LookChoiceScript;
// The viewer's keys, the music button, the look switch and the search page.
extern const char* const HtmlScript;

}  // namespace tarnwick
