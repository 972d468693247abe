/*
 * Holds the edition's fixed CSS and JavaScript as raw strings, tied together by names that must
 * stay the same on both sides. The scripts put js, screen-look, reading-look and bar-outside on
 * the root element and selected on a menu entry or title, and the style rules answer to them. In
 * return the scripts read --small-window and --scale from the computed style. LookChoiceScript
 * restores the look from localStorage, and HtmlScript then fits the page, stores a new choice
 * under the same key and picks its keys by the body's data-screen. The reading rules undo the
 * screen look's fixed geometry, so a position or size added there may need its counterpart here.
 */
#include "web_edition/html_assets.h"

namespace tarnwick {

// Every screen is 640x480 CSS pixels, drawn at the whole-number scale --scale that the edition's
// size rules pick for the window; pictures scale by whole pixels, the text is the issue's font at
// 16px, one 8x16 cell per character. A reader page is one long page: the header and footer strips
// (keyed, over the darkened background) stay at the window's edges while the text moves under
// them, as in the viewer's band; the background is fixed to the window as the viewer's is.
const char* const ScreenLookStyle = R"css(
:root { --scale: 1; }
html { background: #000; zoom: var(--scale); }
body { margin: 0; color: #fff; font: 16px/16px "Tarnwick Issue", "Tarnwick Fallback", monospace; font-kerning: none;
       font-variant-ligatures: none; text-rendering: optimizeSpeed; }
body, img { image-rendering: pixelated; }
a { color: inherit; text-decoration: none; }
.hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
html:not(.js) .look, .look .to-screen { display: none; }
body.frame { display: flex; min-height: calc(100vh / var(--scale)); }
.screen { position: relative; flex: none; width: 640px; height: 480px; margin: auto; overflow: hidden; }
.picture { position: absolute; left: var(--x); top: var(--y); clip-path: inset(1px 0 0 0); } /* row 0 is never drawn */
.bar { position: absolute; top: 0; right: 0; z-index: 3; display: flex; height: 16px; white-space: nowrap;
       background: rgba(0, 0, 0, 0.6); }
.bar a { display: block; height: 16px; padding: 0 8px; color: #fff; cursor: pointer; }
.bar-outside .screen { overflow: visible; }
.bar-outside .screen > .bar { top: -16px; }
.bar-outside .page > .bar, .bar-outside .doc > .bar { position: fixed; top: 0; right: 0; margin: 0; }
.bar a:hover, .bar a:focus-visible, .doc a:hover, .doc a:focus-visible { background: #fff; color: #000; outline: none; }
.menu a.entry { position: absolute; display: block; left: var(--x); top: var(--y); width: var(--w); height: var(--h); }
.menu a.entry .still { position: absolute; left: var(--x); top: var(--y); visibility: hidden; pointer-events: none; }
.menu a.entry.selected .still, .menu a.entry:hover .still, .menu a.entry:focus .still { visibility: visible; }
.menu:has(a.entry:hover) a.entry.selected:not(:hover) .still { visibility: hidden; }
a.entry:focus, .list li a:focus { outline: none; }
a.entry:focus-visible, .list li a:focus-visible { outline: 2px solid #fff; }
.list ol { position: absolute; left: 0; top: 200px; width: 640px; height: 145px; margin: 0; padding: 64px 0 80px;
           box-sizing: border-box; list-style: none; overflow-y: auto; scrollbar-width: none; }
.list li { height: 16px; padding-left: 9px; white-space: pre; }
.list li a { display: block; }
.page { position: relative; width: 640px; margin: 0 auto; min-height: calc(100vh / var(--scale)); display: flex;
        flex-direction: column; background: url(clean.png) fixed center top repeat-y; }
.page > .bar { position: sticky; align-self: flex-end; margin-bottom: -16px; }
/* The header covers the band's top line too, which text never reaches; its strip only the 80 above. */
.page header { position: sticky; top: 0; z-index: 2; height: 80px; border-bottom: 1px solid transparent; flex: none; }
.page main { flex: 1 0 auto; margin-top: -5px; }
.page article { position: relative; height: var(--height); overflow: hidden; }
.page pre { margin: 0; padding-left: 9px; font: inherit; white-space: pre; }
.page pre br.r { display: none; }
.page footer { position: sticky; bottom: 0; z-index: 2; height: 18px; flex: none; }
.page footer .hint { position: absolute; top: 2px; height: 16px; left: var(--x); width: var(--w); }
.page footer .hint:focus-visible { outline: 2px solid #fff; }
.doc { width: 640px; min-height: calc(100vh / var(--scale)); margin: 0 auto; padding-bottom: 32px;
       box-sizing: border-box; background: url(clean.png) fixed center top repeat-y; }
/* The rows start below the title art of the background's first 96 rows. */
.doc > .bar { position: static; justify-content: flex-end; }
.doc > main { padding-top: 80px; }
.bar-outside .doc > main { padding-top: 96px; }
.doc h1, .doc h2 { margin: 16px 9px; font: inherit; }
.doc p, .doc form { margin: 16px 9px; }
.doc ol, .doc ul { margin: 0; padding: 0; list-style: none; }
.doc li { padding: 0 9px; margin-bottom: 8px; }
.doc li a { display: inline-block; }
.doc .issue li { display: flex; gap: 8px; }
.doc .issue .section { flex: none; width: 96px; }
.doc .digest { overflow-wrap: anywhere; }
.doc input, .doc button { font: inherit; color: #fff; background: #201438; border: 1px solid #fff; padding: 4px 8px; }
.doc mark { background: #fff; color: #000; }
)css";

// Under the selectors of the reading look: real text in lines that flow, at the font's size, the
// colours kept, pictures in the flow and no wider than the window, every link at least 44 pixels.
const char* const ReadingLookStyle = R"css(
body { line-height: 24px; cursor: auto; }
body.frame { display: block; }
.screen, .page, .doc { position: static; display: block; width: auto; max-width: 640px; height: auto; min-height: 0;
                       margin: 0 auto; padding: 0 12px 24px; overflow: visible; background: none; }
.bar, .page > .bar, .doc > .bar { position: static; flex-wrap: wrap; justify-content: flex-start; height: auto;
                                  margin: 0 -12px 8px; white-space: normal; background: #201438; }
.doc > main { padding-top: 0; }
.bar a { height: auto; min-width: 44px; line-height: 44px; padding: 0 6px; text-align: center;
         box-sizing: border-box; }
.bar .word { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); }
.look .to-screen { display: inline; }
.look .to-reading { display: none; }
.screen h1, .doc h1 { position: static; width: auto; height: auto; overflow: visible; clip-path: none;
                     white-space: normal; margin: 16px 0; font: inherit; }
.picture { position: static; display: block; max-width: 100%; height: auto; margin: 8px auto; }
.menu a.entry { position: static; width: auto; height: auto; line-height: 44px; margin: 8px 0; padding: 0 10px;
                background: #201438; }
.menu a.entry .still { display: none; }
.menu a.entry .hidden, .page footer .hint .hidden { position: static; width: auto; height: auto; clip-path: none; }
.list ol { position: static; width: auto; height: auto; padding: 0; overflow: visible; }
.list li { height: auto; padding: 0; white-space: normal; }
.list li a, .doc li a { display: block; padding: 10px 0; }
.doc h1, .doc h2, .doc p, .doc form, .doc li { margin-left: 0; margin-right: 0; padding-left: 0; padding-right: 0; }
.page header { position: static; height: auto; border: 0; background: none; }
.page main { margin: 0; }
.page article { height: auto; overflow: visible; }
.page pre { padding: 0; white-space: normal; overflow-wrap: anywhere; }
.page pre .table { display: block; white-space: pre; overflow-x: auto; }
.page pre .table br.r { display: none; }
.page pre br.r { display: inline; }
.page pre .gap { display: block; height: 12px; }
.page pre .gap + .gap { display: none; }
.page footer { position: static; display: flex; flex-wrap: wrap; gap: 8px; height: auto; margin-top: 16px;
               background: none; }
.page footer .hint { position: static; width: auto; height: auto; line-height: 44px; padding: 0 12px;
                     background: #201438; }
)css";

// Under print's selectors, after the reading look: paper is white, the links and hints go, and
// nothing is split across a page's edge.
const char* const PrintStyle = R"css(
& { --scale: 1; background: #fff; }
body { color: #000; }
.bar, .page footer, .look, .doc form { display: none; }
h1, .doc h2 { color: #000; }
.picture, .page pre .table { break-inside: avoid; }
.page pre .table { white-space: pre-wrap; overflow: visible; }
.page pre { orphans: 2; widows: 2; }
)css";

// The js class is added outside the try, so it is set even where localStorage throws; without it
// the style sheet hides the look switch, which could do nothing without a script. Only the two
// known values become a class: a stored "reading" gives reading-look, while anything else, or
// nothing stored, adds none and leaves the choice to --small-window in HtmlScript's reading(). The
// key tarnwick-look and the two words must match what the switch's click handler stores there.
const char* const LookChoiceScript =
    "document.documentElement.classList.add(\"js\");try{var look=localStorage.getItem(\"tarnwick-look\");"
    "if(look===\"screen\"||look===\"reading\")document.documentElement.classList.add(look+\"-look\")}catch(e){}";

// Every page needs a .bar, whose children fit() measures. fit() sets --scale before reading it
// back: a 480 pixel window gives 480 / 640 = 0.75. On a menu at scale 1, a height of 600 leaves
// (600 - 480) / 2 = 60 pixels above the frame, enough for the 16 pixel bar; 500 leaves 10, so the
// bar stays over the frame. A list scrolls 16 pixels per title, the height of .list li; its
// padding lets the last one reach the band: ten titles make 64 + 160 + 80 = 304, less 145 is 159,
// and the last needs 144.
const char* const HtmlScript = R"js(
"use strict";
(function () {
  const root = document.documentElement;
  const body = document.body;
  const screen = body.dataset.screen;
  const keys = {};
  function on(key, action) { keys[key] = action; }
  function go(link) { if (link) location.href = link; }

  // The reading look is the default where the style sheet marks the window small; a choice made is
  // kept. The screen look in a window narrower than the frame is shrunk to its width.
  function reading() {
    const small = getComputedStyle(root).getPropertyValue("--small-window").trim() === "1";
    return root.classList.contains("reading-look") || (small && !root.classList.contains("screen-look"));
  }
  // The bar stands outside the frame where the window leaves it room (above a screen, beside a
  // long page), else over the frame's free top rows. The width is the window's without its
  // scroll bar.
  const bar = document.querySelector(".bar");
  function fit() {
    const width = root.clientWidth;
    if (!reading() && width < 640) root.style.setProperty("--scale", String(width / 640));
    else root.style.removeProperty("--scale");
    const scale = Number(getComputedStyle(root).getPropertyValue("--scale")) || 1;
    const barWidth = Array.from(bar.children).reduce(function (sum, c) { return sum + c.offsetWidth; }, 0);
    const room = screen === "menu" || screen === "list" ? (innerHeight / scale - 480) / 2 >= 16
                                                        : (width / scale - 640) / 2 >= barWidth;
    root.classList.toggle("bar-outside", !reading() && room);
  }
  document.querySelectorAll("a.look").forEach(function (link) {
    link.addEventListener("click", function (event) {
      event.preventDefault();
      const look = reading() ? "screen" : "reading";
      root.classList.remove("screen-look", "reading-look");
      root.classList.add(look + "-look");
      try { localStorage.setItem("tarnwick-look", look); } catch (e) {}
      fit();
    });
  });
  addEventListener("resize", fit);
  fit();

  // Served over http(s): the app manifest, and the worker that keeps the edition for reading
  // offline. A folder opened from the disk needs neither.
  if (/^https?:$/.test(location.protocol)) {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
    if ("serviceWorker" in navigator) navigator.serviceWorker.register("service-worker.js").catch(function () {});
  }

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
    // The titles slide through the fixed band; Enter opens the one in the band, or the one under
    // the pointer, which alone is lit while the pointer is on it.
    const list = document.querySelector("ol");
    const titles = Array.from(list.querySelectorAll("a"));
    const memory = "tarnwick-" + location.pathname.split("/").pop();
    let selected = 0, hovered = null;
    function select(i) {
      selected = Math.max(0, Math.min(titles.length - 1, i));
      titles.forEach(function (a, k) { a.classList.toggle("selected", k === selected); });
      list.scrollTop = 16 * selected;
      sessionStorage.setItem(memory, String(selected));
    }
    select(Number(sessionStorage.getItem(memory) || 0));
    titles.forEach(function (a, k) {
      a.addEventListener("focus", function () { select(k); });
      a.addEventListener("mouseenter", function () { hovered = a; });
      a.addEventListener("mouseleave", function () { if (hovered === a) hovered = null; });
    });
    on("ArrowUp", function () { hovered = null; select(selected - 1); });
    on("ArrowDown", function () { hovered = null; select(selected + 1); });
    on("Enter", function () { if (titles.length) go((hovered || titles[selected]).href); });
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
    // The footer's hints: F2 saves the program's export of the article, S (or F3) opens the live
    // viewer.
    const save = document.querySelector("a.save");
    if (save) on("F2", function () { save.click(); });
    const viewer = document.querySelector("a.viewer");
    if (viewer) ["s", "S", "F3"].forEach(function (key) { on(key, function () { go(viewer.href); }); });
  } else if (screen === "search") {
    search();
  }

  // search.html?q=WORDS: the articles whose title or a line holds the words, letter case aside,
  // each with the first line that holds them.
  function search() {
    const form = document.querySelector("form");
    const query = (new URLSearchParams(location.search).get("q") || "").trim();
    form.elements.q.value = query;
    if (!query || !window.TarnwickIssue) return;
    const wanted = query.toLowerCase();
    const results = document.getElementById("results");
    let found = 0;
    window.TarnwickIssue.forEach(function (article) {
      const line = article.lines.findIndex(function (text) { return text.toLowerCase().includes(wanted); });
      if (line < 0 && !article.title.toLowerCase().includes(wanted)) return;
      ++found;
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = article.page;
      link.textContent = article.title;
      item.append(link, " (" + article.section + ")");
      if (line >= 0) {
        const text = article.lines[line], at = text.toLowerCase().indexOf(wanted);
        const quote = document.createElement("span");
        const mark = document.createElement("mark");
        mark.textContent = text.slice(at, at + wanted.length);
        quote.className = "match";
        quote.append("line " + (line + 1) + ": " + text.slice(0, at), mark, text.slice(at + wanted.length));
        item.append(document.createElement("br"), quote);
      }
      results.append(item);
    });
    document.getElementById("summary").textContent =
        (found === 1 ? "1 article holds" : found + " articles hold") + " \u201C" + query + "\u201D.";
  }

  // A click or tap on a control of the bar leaves the focus with the page, so that Enter, the
  // arrows and Esc go on acting on the magazine; a control reached with Tab keeps it (a click by
  // the keyboard counts no presses).
  document.querySelectorAll(".bar a, .page footer a").forEach(function (control) {
    control.addEventListener("click", function (event) { if (event.detail > 0) control.blur(); });
  });

  addEventListener("keydown", function (event) {
    const action = keys[event.key];
    const target = event.target.closest ? event.target : null;
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === " " && target && target.closest("[role=button]")) {  // as a button takes it
      event.preventDefault();
      target.click();
      return;
    }
    if (!action) return;
    if (target && (target.closest("input") || (event.key === "Enter" && target.closest("a")))) return;
    event.preventDefault();
    action();
  });
})();
)js";

}  // namespace tarnwick
