// Opens every page of a web edition in headless Chromium, driven over its DevTools pipe, and
// prints what the browser made of it, one record a line (fields separated by tabs):
//   page NAME | head TITLE DESCRIPTION OG:TITLE OG:DESCRIPTION OG:IMAGE CANONICAL OG:URL TWITTER:IMAGE MANIFEST |
//   structure MAINS H1S ok|bad | saves HREF DOWNLOAD (each link that downloads) | exception PAGE TEXT |
//   title TEXT | line N TEXT | span N COLUMN COLOUR TEXT | link HREF TEXT | entry HREF SECTION |
//   digest HREF SHA256 | image SRC NATURALWIDTH NATURALHEIGHT LEFT TOP WIDTH HEIGHT ALT (box against
//   the text's origin) | font FAMILY STATUS | request URL | music SECONDS (or none)
// then, page by page in other windows and modes:
//   fit WINDOW PAGE INNERWIDTH SCROLLWIDTH LEFT TOP WIDTH HEIGHT LOOK (the frame's box, device pixels) |
//   wide WIDTH PAGE SCROLLWIDTH | phone PAGE SMALLESTFONT LOWESTLINK NARROWESTLINK PICTURESRIGHT
//   INNERWIDTH SCROLLWIDTH | phonespan CLASS COLOUR | look switched|kept|back ... (as fit) |
//   keys PAGE KEYS PAGE SCROLLY (where the keys lead, JavaScript on) | found WORD HREF MATCH |
//   searched WORD COUNT | form SEARCH COUNT | nojs HREF... (the search page's links, JavaScript off) |
//   focus HREF LEFT TOP WIDTH HEIGHT OUTLINE | hover LIT BAND | fallback PAGE PREWIDTH ARTICLEWIDTH
//   FONT | print PAGE BARS FOOTERS SHOWNPICTURES PICTURES ARTICLE BACKGROUND | ink PAGE COLOUR |
//   download STATE FILE | rows WINDOW PAGE TOPMOST OVERLAPS (the doc pages' rows against the frame's top
//   and each other) | zoom FACTOR PAGE INNERWIDTH SCROLLWIDTH UNREACHABLE | bar WINDOW PAGE BAR... FRAME...
//   (left top right bottom of each) | phonetable PAGE KEPTLINES WRAPPED | clicked PAGE CONTROL KEY PLACE
// and saves screenshots beside SCREENSHOT_FILE: that one of SCREENSHOT_PAGE at 640x480, the same at
// twice the size (-2x) and with JavaScript off (-nojs), size-WxH-PAGE.png of each kind of page in
// five windows (the last two a phone upright and on its side), focus.png (a list row focused by the
// keyboard) and download.txt (what F2 saved).
// usage: node inspect_edition.js CHROMIUM EDITION_DIR SCREENSHOT_PAGE SCREENSHOT_FILE SEARCHWORD...
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const devtools = require("./devtools_pipe");

const [chromium, folder, shotPage, shotFile, ...searchWords] = process.argv.slice(2);
const shotDir = path.dirname(shotFile);
const browser = devtools.start(chromium);
const { send, once, listen } = browser;
const out = [];
function record(...fields) { out.push(fields.map((f) => String(f).replace(/[\t\n]/g, " ")).join("\t")); }

// Runs in the page: its titles, text lines, coloured spans, placed images and its structure.
function pageFacts() {
  const facts = [];
  const add = (...f) => facts.push(f);
  const meta = (name) => {
    const e = document.querySelector(`meta[name="${name}"], meta[property="${name}"]`);
    return e ? e.getAttribute("content") : "";
  };
  const canonical = document.querySelector("link[rel=canonical]");
  add("head", document.title, meta("description"), meta("og:title"), meta("og:description"), meta("og:image"),
      canonical ? canonical.getAttribute("href") : "", meta("og:url"), meta("twitter:image"),
      document.querySelector("link[rel=manifest]") ? "manifest" : "no-manifest");
  document.querySelectorAll("a[download]").forEach((a) =>
    add("saves", a.getAttribute("href").slice(0, 40), a.getAttribute("download")));
  const h1 = document.querySelectorAll("h1");
  const shown = (e) => e.getBoundingClientRect().width > 1 && getComputedStyle(e).clipPath === "none";
  const hiddenProperly = (e) => getComputedStyle(e).clipPath !== "none" && getComputedStyle(e).display !== "none";
  add("structure", document.querySelectorAll("main").length, h1.length,
      Array.from(h1).every((e) => shown(e) || hiddenProperly(e)) ? "ok" : "bad");
  document.querySelectorAll("h1, ol a").forEach((e) => add("title", e.textContent));
  document.querySelectorAll("a[href]").forEach((a) => add("link", a.getAttribute("href"), a.textContent));
  document.querySelectorAll(".issue li").forEach((li) =>
    add("entry", li.querySelector("a").getAttribute("href"), li.querySelector(".section").textContent));
  document.querySelectorAll(".originals li").forEach((li) =>
    add("digest", li.querySelector("a").getAttribute("href"), li.querySelector(".digest").textContent));
  const pre = document.querySelector("pre");
  if (pre) {
    const origin = pre.getBoundingClientRect();
    pre.textContent.split("\n").forEach((text, n) => add("line", n, text));
    let line = 0, column = 0;
    const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent;
      if (node.parentNode !== pre && text !== "")
        add("span", line, column, getComputedStyle(node.parentNode).color, text);
      for (const c of text) { if (c === "\n") { line++; column = 0; } else column++; }
    }
    document.querySelectorAll("article img").forEach((img) => {
      const box = img.getBoundingClientRect();
      add("image", img.getAttribute("src"), img.naturalWidth, img.naturalHeight, box.left - origin.left,
          box.top - origin.top, box.width, box.height, img.alt);
    });
  }
  document.fonts.forEach((f) => add("font", f.family, f.status));
  return facts;
}

async function main() {
  const { sessionId } = await browser.newPage();
  listen((m) => {
    if (m.method !== "Network.requestWillBeSent" || m.sessionId !== sessionId) return;
    const url = m.params.request.url;
    record("request", url.startsWith("data:") ? url.slice(0, 40) : url);
  });
  let current = "";
  listen((m) => {
    if (m.method === "Runtime.exceptionThrown" && m.sessionId === sessionId)
      record("exception", current, m.params.exceptionDetails.exception ?
        m.params.exceptionDetails.exception.description : m.params.exceptionDetails.text);
  });
  const call = (method, params = {}) => send(method, params, sessionId);
  const evaluate = async (expression) => {
    const answer = await call("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (answer.exceptionDetails) throw new Error(expression.slice(0, 80) + ": " + answer.exceptionDetails.text +
      " " + (answer.exceptionDetails.exception || {}).description);
    return answer.result.value;
  };
  const size = (width, height, mobile = false, deviceScaleFactor = 1) =>
    call("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile });
  const open = async (name) => {
    current = name;
    await browser.navigate(sessionId, "file://" + path.resolve(folder, name));
    await evaluate("document.fonts.ready.then(() => 0)");
  };
  const shoot = async (file) => {
    const shot = await call("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(shot.data, "base64"));
  };
  const press = async (key, code = key) => {
    const codes = { ArrowDown: 40, ArrowUp: 38, Enter: 13, Escape: 27, PageDown: 34, PageUp: 33, F2: 113, s: 83,
      Tab: 9 };
    for (const type of ["rawKeyDown", "keyUp"])
      await call("Input.dispatchKeyEvent", { type, key, code, windowsVirtualKeyCode: codes[key] });
  };
  const here = () => evaluate("location.pathname.split('/').pop() + ' ' + scrollY");
  await call("Network.enable");
  await call("Page.enable");
  await call("Runtime.enable");
  await size(640, 480);
  // viewer.html is the program itself, not a page (run_viewer.js drives it).
  const pages = fs.readdirSync(folder).filter((f) => f.endsWith(".html") && f !== "viewer.html").sort();
  for (const name of pages) {
    await open(name);
    record("page", name);
    const { result } = await call("Runtime.evaluate", { expression: "(" + pageFacts + ")()", returnByValue: true });
    result.value.forEach((f) => record(...f));
    if (name === "index.html") {
      record("music", await evaluate(`
        new Promise((resolve) => {
          const audio = document.getElementById("music");
          if (!audio) return resolve("none");
          audio.onloadedmetadata = () => resolve(audio.duration);
          audio.onerror = () => resolve("error");
          setTimeout(() => resolve("no answer in 10 s"), 10000);
          audio.preload = "metadata";
          audio.load();
        })`));
    }
    if (name === shotPage) {
      await shoot(shotFile);
      // The same screen at twice the size, as a browser zoomed to 200% shows it.
      await size(640, 480, false, 2);
      await shoot(shotFile.replace(/\.png$/, "-2x.png"));
      await size(640, 480);
      // And with JavaScript turned off.
      await call("Emulation.setScriptExecutionDisabled", { value: true });
      const reloaded = once("Page.loadEventFired");
      await call("Page.reload");
      await reloaded;
      await shoot(shotFile.replace(/\.png$/, "-nojs.png"));
      await call("Emulation.setScriptExecutionDisabled", { value: false });
    }
  }
  await inspectLooks({ call, evaluate, size, open, shoot, press, here });
  await inspectLayout({ call, evaluate, size, open, press, here });
}

// Where each row, the bar and every control stand, in windows at 1x, zoomed and on a phone, and
// where the keys go after a click on a control of the bar.
async function inspectLayout({ call, evaluate, size, open, press, here }) {
  const docs = ["contents.html", "colophon.html", "search.html?q=the"];
  for (const [width, height] of [[640, 480], [1280, 800]]) {
    await size(width, height);
    for (const name of docs) {
      await open(name);
      record("rows", width + "x" + height, name, ...(await evaluate(`(() => {
        const frame = document.querySelector(".doc").getBoundingClientRect();
        const rows = Array.from(document.querySelectorAll(".doc main h1, .doc main h2, .doc main p, .doc main li, " +
          ".doc main form")).filter((e) => e.getClientRects().length).map((e) => e.getBoundingClientRect());
        let overlaps = 0;
        rows.forEach((a, i) => rows.slice(i + 1).forEach((b) => {
          if (a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5 && a.left < b.right && b.left < a.right) ++overlaps;
        }));
        return [Math.min(...rows.map((r) => r.top)) - frame.top, overlaps];
      })()`)));
    }
  }
  // 200% and 400% of a 1280x800 window: nothing sideways, every control inside the page's width.
  const kinds = ["index.html", "section-1.html", "article-01.html", ...docs];
  for (const factor of [2, 4]) {
    await size(1280 / factor, 800 / factor, false, factor);
    for (const name of kinds) {
      await open(name);
      record("zoom", factor, name, ...(await evaluate(`(() => {
        const width = document.documentElement.scrollWidth;
        const unreachable = Array.from(document.querySelectorAll("a[href], button, input")).filter((e) => {
          if (!e.getClientRects().length || getComputedStyle(e).visibility === "hidden" ||
              getComputedStyle(e).clipPath !== "none") return false;
          const box = e.getBoundingClientRect();
          return box.left + scrollX < 0 || box.right + scrollX > innerWidth + 0.5 || box.width < 1 || box.height < 1;
        }).length;
        return [innerWidth, width, unreachable];
      })()`)));
    }
  }
  // The bar against the frame's box.
  const bar = `(() => {
    const b = document.querySelector(".bar").getBoundingClientRect();
    const f = document.querySelector(".screen, .page header, .doc").getBoundingClientRect();
    return [b.left, b.top, b.right, b.bottom, f.left, f.top, f.right, f.bottom];
  })()`;
  for (const [width, height, name] of [[640, 480, "article-00.html"], [1280, 800, "index.html"],
                                       [1280, 800, "section-1.html"], [640, 480, "index.html"],
                                       [2200, 800, "article-00.html"], [2200, 800, "contents.html"]]) {
    await size(width, height);
    await open(name);
    record("bar", width + "x" + height, name, ...(await evaluate(bar)));
  }
  // The phone: the lines that keep their layout each stay on one line of the screen.
  await size(390, 844, true);
  await call("Emulation.setTouchEmulationEnabled", { enabled: true });
  for (const name of fs.readdirSync(folder).filter((f) => f.startsWith("article-")).sort()) {
    await open(name);
    record("phonetable", name, ...(await evaluate(`(() => {
      const kept = Array.from(document.querySelectorAll("pre .keep"));
      const lines = (e) => new Set(Array.from(e.getClientRects(), (r) => Math.round(r.top))).size;
      return [kept.length, kept.filter((e) => lines(e) > 1).length,
              document.documentElement.scrollWidth <= innerWidth ? "fits" : "sideways"];
    })()`)));
  }
  await call("Emulation.setTouchEmulationEnabled", { enabled: false });
  await size(640, 480);
  // A click on a control of the bar, then a key of the magazine: the key goes to the magazine.
  const pressed = async (key) => {
    const loaded = Promise.race([once("Page.loadEventFired"), new Promise((r) => setTimeout(r, 1500))]);
    await press(key);
    await loaded;
  };
  for (const [name, control] of [["index.html", "#play"], ["section-1.html", "#play"], ["index.html", "a.look"]]) {
    await open(name);
    const at = await evaluate(`(() => { const e = document.querySelector("${control}");
      if (!e) return null; const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()`);
    if (!at) { record("clicked", name, control, "Enter", "none"); continue; }
    for (const type of ["mousePressed", "mouseReleased"])
      await call("Input.dispatchMouseEvent", { type, x: at[0], y: at[1], button: "left", clickCount: 1 });
    await pressed("Enter");
    record("clicked", name, control, "Enter", await here());
  }
  // Reached with Tab, Play takes Space as a button does.
  await open("index.html");
  let focused = "";
  for (let tab = 0; tab < 12 && focused !== "play"; ++tab) {
    await press("Tab");
    focused = await evaluate("document.activeElement.id");
  }
  await call("Input.dispatchKeyEvent", { type: "keyDown", key: " ", code: "Space", windowsVirtualKeyCode: 32, text: " " });
  await call("Input.dispatchKeyEvent", { type: "keyUp", key: " ", code: "Space", windowsVirtualKeyCode: 32 });
  record("clicked", "index.html", focused, "Space", await evaluate(`(() => {
    const music = document.getElementById("music");
    return (music ? (music.paused ? "paused" : "playing") : "no-music") + " " + location.pathname.split("/").pop() +
      " " + scrollY; })()`));
}

// The page's frame (the screen or the long page) and how wide the document is against the window.
function layoutFacts() {
  const frame = document.querySelector(".screen, .page, .doc").getBoundingClientRect();
  const root = document.documentElement;
  const look = getComputedStyle(document.querySelector(".bar")).position === "static" &&
      getComputedStyle(document.querySelector(".bar a")).lineHeight === "44px" ? "reading" : "screen";
  return [innerWidth, root.scrollWidth, frame.left, frame.top, frame.width, frame.height, look];
}

// What a reader on a phone gets: the smallest text, the smallest link, the widest picture's edge,
// every coloured run's colour.
function phoneFacts() {
  const facts = [];
  let font = 1e9, tapHeight = 1e9, tapWidth = 1e9, right = 0;
  document.querySelectorAll("pre span[class^=c]").forEach((e) => {
    font = Math.min(font, parseFloat(getComputedStyle(e).fontSize));
    facts.push(["phonespan", e.className, getComputedStyle(e).color]);
  });
  document.querySelectorAll("a[href]").forEach((a) => {
    const box = a.getBoundingClientRect();
    if (box.width === 0 || getComputedStyle(a).visibility === "hidden") return;
    tapHeight = Math.min(tapHeight, box.height), tapWidth = Math.min(tapWidth, box.width);
  });
  document.querySelectorAll("img").forEach((img) => {
    if (img.getBoundingClientRect().width > 0) right = Math.max(right, img.getBoundingClientRect().right);
  });
  facts.push(["phone", location.pathname.split("/").pop(), font, tapHeight, tapWidth, right, innerWidth,
    document.documentElement.scrollWidth]);
  return facts;
}

async function inspectLooks({ call, evaluate, size, open, shoot, press, here }) {
  const facts = async (fn) => (await evaluate("(" + fn + ")()")).forEach((f) => record(...f));
  const kinds = ["index.html", "section-1.html", shotPage, "contents.html", "search.html?q=the", "colophon.html"];
  // Five windows, every kind of page: where the frame stands, at which scale, in which look.
  const windows = [[640, 480], [1280, 800], [1920, 1080], [390, 844, true], [844, 390, true]];
  for (const [width, height, mobile] of windows) {
    await size(width, height, mobile);
    await call("Emulation.setTouchEmulationEnabled", { enabled: !!mobile });
    for (const name of kinds) {
      await open(name);
      record("fit", width + "x" + height, name, ...(await evaluate("(" + layoutFacts + ")()")));
      if (!name.includes("?")) await shoot(path.join(shotDir, `size-${width}x${height}-${name}.png`));
    }
  }
  await call("Emulation.setTouchEmulationEnabled", { enabled: false });
  // Nothing sideways from 320 pixels up.
  for (const width of [320, 360, 480, 639, 700]) {
    await size(width, 600, width < 640);
    for (const name of kinds) {
      await open(name);
      record("wide", width, name, await evaluate("document.documentElement.scrollWidth"));
    }
  }
  // The phone: text, links and pictures of the article with pictures, then the switch of looks,
  // kept from page to page.
  await size(390, 844, true);
  for (const name of [shotPage, "index.html", "section-1.html"]) {
    await open(name);
    await facts(phoneFacts);
  }
  await open(shotPage);
  await evaluate("document.querySelector('a.look').click()");
  record("look", "switched", ...(await evaluate("(" + layoutFacts + ")()")));
  await open("index.html");
  record("look", "kept", ...(await evaluate("(" + layoutFacts + ")()")));
  await evaluate("document.querySelector('a.look').click()");
  record("look", "back", ...(await evaluate("(" + layoutFacts + ")()")));
  await evaluate("localStorage.clear()");

  await size(640, 480);
  // The viewer's keys: on the menu, on a list, in the reader.
  for (const [start, keys] of [["index.html", ["ArrowDown", "Enter"]],
                               ["section-1.html", ["ArrowDown", "ArrowDown", "Enter"]],
                               [shotPage, ["PageDown", "ArrowDown"]], [shotPage, ["Escape"]]]) {
    await open(start);
    for (const key of keys) {
      const loaded = key === "Enter" || key === "Escape" ? once("Page.loadEventFired") : null;
      await press(key);
      if (loaded) await loaded;
    }
    record("keys", start, keys.join(" "), await here());
  }
  // The search, from its address and as a form, and without JavaScript.
  for (const word of searchWords) {
    await open("search.html?q=" + encodeURIComponent(word));
    const results = await evaluate(`Array.from(document.querySelectorAll("#results li")).map((li) =>
      [li.querySelector("a").getAttribute("href"), (li.querySelector(".match") || { textContent: "" }).textContent])`);
    results.forEach((r) => record("found", word, ...r));
    record("searched", word, results.length);
  }
  await open("search.html");
  const submitted = once("Page.loadEventFired");
  await evaluate(`document.querySelector("input").value = "${searchWords[0]}";
    document.querySelector("form").requestSubmit(); 0`);
  await submitted;
  record("form", await evaluate("location.search"), await evaluate("document.querySelectorAll('#results li').length"));
  await call("Emulation.setScriptExecutionDisabled", { value: true });
  await open("search.html?q=" + searchWords[0]);
  record("nojs", ...(await evaluate(`Array.from(document.querySelectorAll("main a")).filter((a) =>
    a.getClientRects().length).map((a) => a.getAttribute("href"))`)));
  await call("Emulation.setScriptExecutionDisabled", { value: false });

  // The list: focus by the keyboard, seen against what is around it; hover lights one row only.
  await open("section-1.html");
  await evaluate("document.querySelector('.bar a:last-of-type').focus(); 0");
  let focused = "";
  for (let tab = 0; tab < 12 && !focused.startsWith("article"); ++tab) {
    await press("Tab");
    focused = await evaluate("(document.activeElement.getAttribute('href') || '')");
  }
  const ring = await evaluate(`(() => { const b = document.activeElement.getBoundingClientRect();
    return [b.left, b.top, b.width, b.height, getComputedStyle(document.activeElement).outlineWidth]; })()`);
  record("focus", focused, ...ring);
  await shoot(path.join(shotDir, "focus.png"));
  await open("section-1.html");
  const row = await evaluate(`(() => { const b = document.querySelectorAll("ol a")[2].getBoundingClientRect();
    return [b.left + 20, b.top + 8]; })()`);
  await call("Input.dispatchMouseEvent", { type: "mouseMoved", x: row[0], y: row[1] });
  record("hover", await evaluate(`(() => { const lit = getComputedStyle(document.querySelector("ol a.selected")).color;
    const all = Array.from(document.querySelectorAll("ol a")).map((a) => getComputedStyle(a).color);
    const hovered = getComputedStyle(document.querySelectorAll("ol a")[2]).color;
    return all.filter((c) => c === hovered).length + " " + (lit !== hovered ? "band-off" : "band-lit"); })()`));
  let loaded = once("Page.loadEventFired");
  await press("Enter");
  await loaded;
  record("keys", "section-1.html", "hover Enter", await here());

  // Without the font (its rule taken out of the style sheet) every line must still fit its
  // 640 pixels.
  const sheets = [];
  listen((m) => {
    if (m.method === "CSS.styleSheetAdded" && m.params.header.sourceURL.endsWith("style.css"))
      sheets.push(m.params.header.styleSheetId);
  });
  await call("DOM.enable");
  await call("CSS.enable");
  for (const name of fs.readdirSync(folder).filter((f) => f.startsWith("article-")).sort()) {
    sheets.length = 0;
    await open(name);
    for (let wait = 0; wait < 20 && !sheets.length; ++wait) await new Promise((resolve) => setTimeout(resolve, 50));
    const { text } = await call("CSS.getStyleSheetText", { styleSheetId: sheets[0] });
    const styleSheetId = sheets[0];
    await call("CSS.setStyleSheetText",
      { styleSheetId, text: text.replace(/@font-face \{ font-family: "Tarnwick Issue";[^}]*\}/, "") });
    record("fallback", name, ...(await evaluate(`document.fonts.ready.then(() =>
      [document.querySelector("pre").scrollWidth, document.querySelector("article").clientWidth,
       Array.from(document.fonts).some((f) => f.family.includes("Issue")) ? "issue-font" : "no-issue-font"])`)));
  }
  await call("CSS.disable");

  // Print: what stays, what goes, the colours on paper.
  await call("Emulation.setEmulatedMedia", { media: "print" });
  for (const name of [shotPage, "section-1.html", "contents.html"]) {
    await open(name);
    record("print", name, ...(await evaluate(`(() => {
      const shown = (s) => Array.from(document.querySelectorAll(s)).filter((e) => e.getClientRects().length).length;
      const article = document.querySelector("article");
      return [shown(".bar"), shown("footer"), shown("article img"), document.querySelectorAll("article img").length,
        article ? getComputedStyle(article).overflow + " " + (article.scrollHeight <= article.clientHeight) : "-",
        getComputedStyle(document.documentElement).backgroundColor];
    })()`)));
    (await evaluate(`Array.from(document.querySelectorAll("pre span[class^=c], ol a, h1")).filter((e) =>
      e.textContent.trim()).map((e) => getComputedStyle(e).color)`)).forEach((c) => record("ink", name, c));
  }
  await call("Emulation.setEmulatedMedia", { media: "" });

  // The footer's hints: F2 saves the text edition's file, S opens the live viewer or nothing.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "edition-downloads-"));
  await send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
  await open(shotPage);
  const done = new Promise((resolve) => {
    const listener = (m) => {
      if (m.method === "Browser.downloadWillBegin") record("download-name", m.params.suggestedFilename);
      if (m.method === "Browser.downloadProgress" && m.params.state !== "inProgress") resolve(m.params.state);
    };
    listen(listener);
    setTimeout(() => resolve("timeout"), 5000);
  });
  await press("F2");
  const state = await done;
  const saved = fs.readdirSync(downloads);
  if (saved.length) fs.copyFileSync(path.join(downloads, saved[0]), path.join(shotDir, "download.txt"));
  fs.rmSync(downloads, { recursive: true, force: true });
  record("download", state, saved.length ? saved[0] : "-");
  await open(shotPage);
  await press("s", "KeyS");
  await new Promise((resolve) => setTimeout(resolve, 300));
  record("keys", shotPage, "s", await here());
}

main().then(() => {
  process.stdout.write(out.join("\n") + "\n");
}, (error) => {
  process.stderr.write("browser inspection failed: " + error.message + "\n");
  process.exitCode = 1;
}).then(() => browser.close());
