#pragma once
// The fixed files of the web edition: the style sheet (without the font and colour rules the
// issue adds) and the script that gives the pages the viewer's keys.
extern const char* const HtmlStyleSheet;
extern const char* const HtmlScript;
