// The live screen as text, from what the browser host tells of the program's state
// (browser_screen_text.cpp): the canvas's name and a description a screen reader announces as the
// visitor moves (the screen, the selected item, in the reader the band's first line once a scroll
// has come to rest), and the band's lines as an invisible layer, each where the reader draws it,
// to select and copy. Nothing is built until the program's state changes.
"use strict";

function tarnwickText() {
  const Screens = ["intro", "menu", "list", "reader", "options", "ended"];
  const ScrollRest = 500, GlyphWidth = 8;
  const canvas = document.getElementById("screen"), described = document.getElementById("described");
  const band = document.getElementById("band"), rows = document.getElementById("rows");
  let now = { screen: "intro", title: "", selected: "", lines: [] }, restTimer = 0, glyphScale = 0;

  // The monospace font's advance, so that each character of the layer covers its glyph's 8 pixels.
  function scaleToGlyphs() {
    if (glyphScale) return glyphScale;
    const measure = document.createElement("canvas").getContext("2d");
    measure.font = "16px monospace";
    glyphScale = GlyphWidth / (measure.measureText("MMMMMMMMMM").width / 10);
    return glyphScale;
  }

  function name(screen, told) {
    if (screen === "intro") return "Tarnwick viewer: the intro, while the issue loads";
    if (screen === "menu") return "Tarnwick viewer: main menu";
    if (screen === "list") return "Tarnwick viewer: contents of " + told.title;
    if (screen === "reader") return "Tarnwick viewer: reading " + told.title;
    if (screen === "options") return "Tarnwick viewer: reader options, " + told.title;
    return "Tarnwick viewer: ended";
  }
  function description(screen, told, lines) {
    if (screen === "menu") return "Main menu. " + told.selected + " selected. Up and Down choose, Enter opens, Esc ends.";
    if (screen === "list") return told.title + ": " + told.selected + " selected. Enter reads it, Esc goes back.";
    if (screen === "options") return told.title + ": " + told.selected + " selected. Enter confirms.";
    if (screen === "reader") {
      const first = lines.find((line) => line.trim() !== "") || "";
      return "Reading " + told.title + ". " + first;
    }
    return "";
  }
  function describe(text) { if (described.textContent !== text) described.textContent = text; }

  // One element a row of the band, kept from one change to the next (a finger on a line keeps its
  // touch when the text scrolls under it); a scroll within a line moves only the rows together.
  function layLines(told, lines) {
    band.hidden = !lines.length;
    if (!lines.length) return;
    band.style.top = told.bandTop + "px";
    band.style.height = told.bandBottom - told.bandTop + "px";
    while (rows.children.length > lines.length) rows.lastChild.remove();
    while (rows.children.length < lines.length) {
      const div = document.createElement("div");
      div.style.transform = "scaleX(" + scaleToGlyphs() + ")";
      div.style.top = told.lineHeight * rows.children.length + "px";
      rows.appendChild(div);
    }
    lines.forEach((line, row) => {
      const div = rows.children[row];
      if (div.textContent !== line) div.textContent = line;
    });
    rows.style.left = told.x + "px";
    rows.style.transform = "translateY(" + (told.top - told.bandTop) + "px)";
  }

  function screenText(told) {
    const screen = Screens[told.screen] || "ended";
    const lines = told.lines ? told.lines.split("\n") : [];
    const moved = screen !== now.screen || told.title !== now.title || told.selected !== now.selected;
    now = { screen, title: told.title, selected: told.selected, lines };
    canvas.setAttribute("aria-label", name(screen, told));
    layLines(told, lines);
    clearTimeout(restTimer);
    if (moved || screen !== "reader") describe(description(screen, told, lines));
    else restTimer = setTimeout(() => describe(description(screen, told, lines)), ScrollRest);
  }

  const state = () => ({ screen: now.screen, title: now.title, selected: now.selected,
                         layerLines: band.hidden ? [] : Array.from(rows.children, (div) => div.textContent).filter((line) => line),
                         bandLines: now.lines,
                         description: described.textContent, name: canvas.getAttribute("aria-label") });
  return { screenText, screen: () => now.screen, state };
}
