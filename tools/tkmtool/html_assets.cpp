/*
 * Supplies the style sheet and the script of the HTML pages as string constants. The two meet in
 * class names: the script moves `selected` among the entries, and on the menu the sheet shows the
 * picture of the entry that has it. The list's numbers depend on each other: its top padding of 64
 * places a title at 264 from the screen's top when scrollTop is 16 times its index. The bottom
 * padding of 80 lets n titles scroll as far as 16n - 1, enough for the last one to reach that
 * place.
 */
#include "html_assets.h"

// Every screen is 640x480 CSS pixels; pictures scale by whole pixels, the text is the issue's font
// at 16px, one 8x16 cell per character. A reader page is one long page: the header and footer
// strips (keyed, over the darkened background) stay at the window's edges while the text moves
// under them, as in the viewer's band.
const char* const HtmlStyleSheet = R"css(
html { background: #000; }
body { margin: 0; color: #fff; font: 16px/16px "Tarnwick Issue", monospace; font-kerning: none;
       font-variant-ligatures: none; text-rendering: optimizeSpeed; }
body, img { image-rendering: pixelated; }
a { color: inherit; text-decoration: none; }
.hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
.screen { position: relative; width: 640px; height: 480px; margin: 0 auto; overflow: hidden; }
.picture { position: absolute; clip-path: inset(1px 0 0 0); } /* a picture's row 0 is never drawn */
.bar { position: absolute; top: 0; right: 0; z-index: 3; display: flex; height: 16px; background: rgba(0, 0, 0, 0.6); }
.bar a, .bar button { display: block; height: 16px; padding: 0 8px; border: 0; margin: 0; background: none;
                      color: #fff; font: inherit; cursor: pointer; }
.bar a:hover, .bar a:focus, .bar button:hover, .bar button:focus { background: #fff; color: #000; outline: none; }
.menu a.entry { position: absolute; display: block; }
.menu a.entry .picture { visibility: hidden; pointer-events: none; }
.menu a.entry.selected .picture, .menu a.entry:hover .picture, .menu a.entry:focus .picture { visibility: visible; }
.menu:has(a.entry:hover) a.entry.selected:not(:hover) .picture { visibility: hidden; }
.list .window { position: absolute; left: 0; width: 640px; top: 173px; height: 197px;
  background: url(clean.png) 0 -182px; }
.list .frame { position: absolute; left: 4px; top: 177px; width: 633px; height: 189px; box-sizing: border-box; }
.list ol { position: absolute; left: 0; top: 200px; width: 640px; height: 145px; margin: 0; padding: 64px 0 80px;
           box-sizing: border-box; list-style: none; overflow-y: auto; scrollbar-width: none; }
.list li { height: 16px; padding-left: 9px; white-space: pre; }
.list li a { display: block; }
.list li a:focus { outline: none; }
.page { position: relative; width: 640px; margin: 0 auto; min-height: 100vh; display: flex; flex-direction: column;
        background: url(clean.png) fixed center top no-repeat; }
/* The header covers the band's top line too, which text never reaches; its strip only the 80 above. */
.page header { position: sticky; top: 0; z-index: 2; height: 80px; border-bottom: 1px solid transparent; }
.page footer { position: sticky; bottom: 0; z-index: 2; height: 18px; }
.page article { position: relative; margin-top: -5px; overflow: hidden; flex: 1 0 auto; }
.page header, .page footer { flex: none; }
.page pre { margin: 0; padding-left: 9px; font: inherit; white-space: pre; }
)css";

// The page's data-screen value picks which keys get an action; the one keydown listener at the end
// runs it and stops the browser's own scrolling. Keys with Alt, Ctrl or Meta, and Enter inside the
// bar, are left to the browser. `select` clamps its index, so with five titles a saved 7 becomes 4
// and scrollTop 64; an empty list gives 0, hence the length test before Enter opens a title.
// Session storage keeps the list position under the page's file name, and the music's time and
// state from pagehide to the next page.
const char* const HtmlScript = R"js(
"use strict";
(function () {
  const body = document.body;
  const screen = body.dataset.screen;
  const keys = {};
  function on(key, action) { keys[key] = action; }
  function go(link) { if (link) location.href = link; }

  // The music goes on from page to page where the browser lets it start by itself.
  const music = document.getElementById("music");
  const play = document.getElementById("play");
  if (music && play) {
    const saved = JSON.parse(sessionStorage.getItem("tarnwick-music") || "null");
    function show() { play.textContent = music.paused ? "\u266A Play" : "\u266A Stop"; }
    play.addEventListener("click", function (event) {
      event.preventDefault();
      if (music.paused) music.play().catch(function () {}); else music.pause();
    });
    music.addEventListener("play", show);
    music.addEventListener("pause", show);
    if (saved && saved.playing) {
      music.currentTime = saved.time;
      music.play().catch(function () {});
    }
    addEventListener("pagehide", function () {
      sessionStorage.setItem("tarnwick-music", JSON.stringify({ playing: !music.paused, time: music.currentTime }));
    });
    show();
  }

  if (screen === "menu") {
    const entries = Array.from(document.querySelectorAll("a.entry"));
    let selected = 0;
    function select(i) {
      selected = Math.max(0, Math.min(entries.length - 1, i));
      entries.forEach(function (a, k) { a.classList.toggle("selected", k === selected); });
    }
    entries.forEach(function (a, k) { a.addEventListener("mouseenter", function () { select(k); }); });
    on("ArrowUp", function () { select(selected - 1); });
    on("ArrowDown", function () { select(selected + 1); });
    on("Enter", function () { go(entries[selected].href); });
  } else if (screen === "list") {
    // The titles slide through the fixed band; the one in the band opens with Enter.
    const list = document.querySelector("ol");
    const titles = Array.from(list.querySelectorAll("a"));
    const memory = "tarnwick-" + location.pathname.split("/").pop();
    let selected = 0;
    function select(i) {
      selected = Math.max(0, Math.min(titles.length - 1, i));
      titles.forEach(function (a, k) { a.classList.toggle("selected", k === selected); });
      list.scrollTop = 16 * selected;
      sessionStorage.setItem(memory, String(selected));
    }
    select(Number(sessionStorage.getItem(memory) || 0));
    titles.forEach(function (a, k) { a.addEventListener("focus", function () { select(k); }); });
    on("ArrowUp", function () { select(selected - 1); });
    on("ArrowDown", function () { select(selected + 1); });
    on("Enter", function () { if (titles.length) go(titles[selected].href); });
    on("Escape", function () { go(body.dataset.back); });
  } else if (screen === "reader") {
    const line = 16, page = 23 * 16;
    on("ArrowUp", function () { scrollBy(0, -line); });
    on("ArrowDown", function () { scrollBy(0, line); });
    on("PageUp", function () { scrollBy(0, -page); });
    on("ArrowLeft", function () { scrollBy(0, -page); });
    on("PageDown", function () { scrollBy(0, page); });
    on("ArrowRight", function () { scrollBy(0, page); });
    on("Escape", function () { go(body.dataset.back); });
  }

  addEventListener("keydown", function (event) {
    const action = keys[event.key];
    if (!action || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === "Enter" && event.target.closest && event.target.closest(".bar")) return;
    event.preventDefault();
    action();
  });
})();
)js";
