// Visits the live browser viewer of a web edition in headless Chromium as every kind of visitor
// does: on phones (touch and mobile emulation), on desktops of several sizes and at 200% zoom, with
// the keyboard alone, the mouse, the wheel and a screen reader's view of the page, and with
// editions that lack a file or hold a damaged one. Prints one record a line (fields separated by
// tabs) for the test to compare:
//   frame VIEWPORT DEVICE-WIDTHxHEIGHT sharp|whole inside|OUTSIDE scroll|noscroll
//   keys VIEWPORT COUNT all-44|SMALL clear|OVER-FRAME
//   intro-first yes|no | touch ... | tab ... | mouse ... | wheel ... | layer ... | failure ... | music ...
// SHOTS_DIR, when given, receives a screenshot at each viewport.
// usage: node visit_viewer.js CHROMIUM EDITION_DIR WORK_DIR [SHOTS_DIR]
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { start } = require("./devtools_pipe.js");

const [chromium, edition, work, shots] = process.argv.slice(2);
const browser = start(chromium, ["--autoplay-policy=no-user-gesture-required"]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const record = (...fields) => process.stdout.write(fields.join("\t") + "\n");

// Phones have touch; "zoom" is the 1920x969 window at 200%: half the CSS pixels, twice the ratio.
const Viewports = [
  { name: "phone-390x844", width: 390, height: 844, ratio: 3, touch: true },
  { name: "phone-844x390", width: 844, height: 390, ratio: 3, touch: true },
  { name: "phone-320x568", width: 320, height: 568, ratio: 2, touch: true },
  { name: "desktop-1920x969", width: 1920, height: 969, ratio: 1, touch: false },
  { name: "desktop-1366x657", width: 1366, height: 657, ratio: 1, touch: false },
  { name: "desktop-1536x730-125", width: 1536, height: 730, ratio: 1.25, touch: false },
  { name: "desktop-700x500", width: 700, height: 500, ratio: 1, touch: false },
  { name: "zoom200-1920x969", width: 960, height: 484, ratio: 2, touch: false },
];
const ArticlesZone = { x: (211 + 414) / 2, y: (100 + 139) / 2 };  // the menu's first entry, in page pixels

let sessionId = null, targetId = null;
const send = (method, params = {}) => browser.send(method, params, sessionId);
async function evaluate(expression) {
  const reply = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
  if (reply.exceptionDetails) throw new Error("page: " + JSON.stringify(reply.exceptionDetails).slice(0, 300));
  return reply.result.value;
}
const state = () => evaluate("Module.tarnwickPage.state()");
async function until(what, test, ms = 8000) {
  const began = Date.now();
  for (;;) {
    const value = await evaluate(what).catch(() => undefined);
    if (test(value)) return value;
    if (Date.now() - began > ms) throw new Error("waited in vain for " + what + ": " + JSON.stringify(value));
    await sleep(50);
  }
}
// The screen, reached, and a moment on it (a list slides in, a press is paced) as a visitor takes.
const screenIs = async (name, ms) => {
  const reached = await until("Module.tarnwickPage.state().screen", (s) => s === name, ms);
  await sleep(500);
  return reached;
};
// The menu, once its opening has run and it takes input.
const menuReady = async () => { await screenIs("menu"); await sleep(1000); };

async function emulate(v) {
  await send("Emulation.setDeviceMetricsOverride",
    { width: v.width, height: v.height, deviceScaleFactor: v.ratio, mobile: v.touch });
  await send("Emulation.setTouchEmulationEnabled", { enabled: v.touch, maxTouchPoints: v.touch ? 5 : 1 });
}
async function open(folder, hash = "") {
  await browser.navigate(sessionId, "about:blank");
  await browser.navigate(sessionId, "file://" + path.resolve(folder, "viewer.html") + hash);
}

// --- input as a visitor gives it ---
async function key(code, type, modifiers = 0) {
  const keys = { Tab: ["Tab", 9], Enter: ["Enter", 13], Escape: ["Escape", 27], ArrowDown: ["ArrowDown", 40],
                 ArrowUp: ["ArrowUp", 38], PageDown: ["PageDown", 34], KeyM: ["m", 77], F2: ["F2", 113] };
  const [name, vk] = keys[code] || [code, 0];
  await send("Input.dispatchKeyEvent", { type, code, key: name, windowsVirtualKeyCode: vk, modifiers });
}
async function press(code, modifiers = 0, hold = 150) {
  await key(code, "rawKeyDown", modifiers);
  await sleep(hold);
  await key(code, "keyUp", modifiers);
}
// A page pixel's place in the window, from the frame's place.
async function at(pageX, pageY) {
  const s = await state();
  return { x: s.x + pageX * s.width / 640, y: s.y + pageY * s.height / 480 };
}
async function touch(type, points) {
  await send("Input.dispatchTouchEvent", { type, touchPoints: points.map((p, id) => ({ x: p.x, y: p.y, id })) });
}
async function tap(point) {
  await touch("touchStart", [point]);
  await sleep(60);
  await touch("touchEnd", []);
}
// A control of the page, by its selector, tapped in its middle.
async function tapControl(selector) {
  const box = await evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})` +
    `.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  await tap(box);
}
async function holdControl(selector, ms) {
  const box = await evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})` +
    `.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  await touch("touchStart", [box]);
  await sleep(ms);
  await touch("touchEnd", []);
}
async function swipe(from, dy, steps = 12) {
  await touch("touchStart", [from]);
  for (let i = 1; i <= steps; ++i) {
    await touch("touchMove", [{ x: from.x, y: from.y + dy * i / steps }]);
    await sleep(40);
  }
  await touch("touchEnd", []);
}
async function mouse(type, point, extra = {}) {
  await send("Input.dispatchMouseEvent", Object.assign({ type, x: point.x, y: point.y, button: "none" }, extra));
}
async function click(point, button = "left") {
  await mouse("mouseMoved", point);
  await sleep(50);
  await mouse("mousePressed", point, { button, clickCount: 1 });
  await sleep(120);
  await mouse("mouseReleased", point, { button, clickCount: 1 });
}
const firstLayerLine = async () => ((await state()).layerLines || [])[0] || "";

// The window as the visitor sees it, in CSS pixels.
async function screenshot(v, name) {
  if (!shots) return;
  const clip = { x: 0, y: 0, width: v.width, height: v.height, scale: 1 / v.ratio };
  const shot = await send("Page.captureScreenshot", { format: "png", clip });
  fs.writeFileSync(path.join(shots, name + ".png"), Buffer.from(shot.data, "base64"));
}

// --- the visits ---
async function frames() {
  for (const v of Viewports) {
    await emulate(v);
    await open(edition);
    await screenIs("menu");
    await sleep(300);
    const s = await state();
    const page = await evaluate(`({ scrollWidth: document.documentElement.scrollWidth,
      clientWidth: document.documentElement.clientWidth, scrollHeight: document.documentElement.scrollHeight,
      clientHeight: document.documentElement.clientHeight })`);
    const device = Math.round(s.width * v.ratio) + "x" + Math.round(s.height * v.ratio);
    const inside = s.x >= 0 && s.y >= 0 && s.x + s.width <= v.width + 0.01 && s.y + s.height <= v.height + 0.01;
    const scrolls = page.scrollWidth > page.clientWidth || page.scrollHeight > page.clientHeight;
    record("frame", v.name, device, s.sharpFill ? "sharp" : "whole", inside ? "inside" : "OUTSIDE",
           scrolls ? "scroll" : "noscroll");
    const keys = await evaluate(`Array.from(document.querySelectorAll("#keys button"), (b) => {
      const r = b.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })`);
    if (v.touch) {
      const big = keys.every(([, , w, h]) => w >= 44 && h >= 44);
      const clear = keys.every(([x, y, w, h]) => x + w <= s.x + 0.01 || x >= s.x + s.width - 0.01 ||
        y + h <= s.y + 0.01 || y >= s.y + s.height - 0.01);
      const within = keys.every(([x, y, w, h]) => x >= 0 && y >= 0 && x + w <= v.width && y + h <= v.height);
      record("keys", v.name, keys.length, big ? "all-44" : "SMALL", clear ? "clear" : "OVER-FRAME",
             within ? "inside" : "OUTSIDE");
    } else {
      record("keys", v.name, keys.length);
    }
    record("help", v.name, s.touchScreen ? "touch" : "keys",
           /Tap/.test(await evaluate("document.getElementById('status').textContent")) ? "touch-help" : "key-help");
    await screenshot(v, "viewer-" + v.name);
  }
}

// A phone whose browser has no Fullscreen API: no full-screen key, the home screen's way said.
async function noFullscreen() {
  const { identifier } = await send("Page.addScriptToEvaluateOnNewDocument", { source:
    "Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });" });
  await emulate(Viewports[0]);
  await open(edition);
  await screenIs("menu");
  const keys = await evaluate("Array.from(document.querySelectorAll('#keys button'), (b) => b.getAttribute(" +
    "'aria-label')).join(',')");
  const help = await evaluate("document.getElementById('status').textContent");
  record("no-fullscreen", /Full screen/.test(keys) ? "OFFERED" : "not-offered",
         /home screen/i.test(help) ? "home-screen-said" : "UNSAID");
  await send("Page.removeScriptToEvaluateOnNewDocument", { identifier });
}

// The intro before the menu; at a phone's speed (four times throttled) the load takes long enough
// for its progress lines to be shown advancing.
async function intro() {
  await emulate(Viewports[3]);
  await send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await open(edition);
  await screenIs("menu");
  await send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const s = await state();
  record("presented", s.presented.slice(0, 2).join(" "), s.introShown > 1 ? "advancing" : "ONE-FRAME");
}

// A phone's visit: a tap on ARTICLES, Enter, swipes, the touch keys, long press and two fingers.
async function phone(downloads) {
  await send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: path.resolve(downloads) });
  await emulate(Viewports[0]);
  await open(edition);
  await menuReady();
  await tap(await at(ArticlesZone.x, ArticlesZone.y));
  record("touch", "tap on ARTICLES", await screenIs("list", 4000));
  await tapControl('#keys [data-key="Enter"]');
  record("touch", "Enter key", await screenIs("reader", 4000));
  await sleep(600);
  await screenshot(Viewports[0], "viewer-phone-390x844-reader");
  const first = await firstLayerLine();
  await swipe(await at(320, 380), -240);
  await sleep(300);
  const swiped = await firstLayerLine();
  record("touch", "swipe up scrolls", swiped !== first ? "moved" : "STILL");
  await swipe(await at(320, 200), 240);
  await sleep(300);
  record("touch", "swipe down scrolls back", (await firstLayerLine()) !== swiped ? "moved" : "STILL");
  const beforePage = (await state()).layerLines.join("\n");
  await tapControl('#keys [data-key="PageDown"]');
  await sleep(500);
  record("touch", "Page Down", (await state()).layerLines.join("\n") !== beforePage ? "moved" : "STILL");
  await tapControl('#keys [data-key="F2"]');
  await until("document.getElementById('status').textContent", (t) => /downloaded/.test(t || ""), 4000);
  record("touch", "F2", await evaluate("document.getElementById('status').textContent"));
  await tapControl('#keys [data-key="KeyS"]');
  const dialog = await screenIs("options", 4000);
  record("touch", "S", dialog, (await state()).title);
  await tapControl('#keys [data-key="Enter"]');
  await sleep(400);
  await tapControl('#keys [data-key="Enter"]');
  record("touch", "Enter twice", await screenIs("reader", 4000));
  await tapControl('#keys [data-key="Escape"]');
  record("touch", "Esc key", await screenIs("list", 4000));
  await tapControl('#keys [data-key="Enter"]');
  await screenIs("reader", 4000);
  await sleep(300);
  const still = await at(320, 300);
  await touch("touchStart", [still]);
  await sleep(900);
  await touch("touchEnd", []);
  record("touch", "long press", await screenIs("list", 4000));
  await touch("touchStart", [await at(300, 300)]);
  await touch("touchStart", [await at(300, 300), await at(360, 300)]);
  await sleep(80);
  await touch("touchEnd", []);
  record("touch", "two-finger tap", await screenIs("menu", 4000));
  await sleep(1500);
  record("download", fs.readdirSync(downloads).sort().join(" "));
}

// The keyboard alone, the mouse and the wheel on a desktop; the text layer and the description.
async function desktop() {
  await emulate(Viewports[3]);
  await open(edition);
  await menuReady();
  const focused = "(() => { const e = document.activeElement; return e === document.body ? '(page)' : e.id ||" +
    " e.getAttribute('aria-label') || e.textContent.trim(); })()";
  const order = [await evaluate(focused)];
  const stops = 7;  // the bar's links and controls, then the page
  for (let i = 0; i < stops; ++i) { await press("Tab", 0, 30); order.push(await evaluate(focused)); }
  record("tab", order.join(" > "));
  const back = [];
  for (let i = 0; i < stops; ++i) { await press("Tab", 8, 30); back.push(await evaluate(focused)); }
  record("shift-tab", back.join(" > "));
  // A key on a control of the bar stays there.
  await evaluate("document.getElementById('volume').focus()");
  const selected = (await state()).selected;
  await press("ArrowDown", 0, 300);
  await sleep(300);
  record("bar-key", (await state()).selected === selected ? "kept" : "REACHED-PROGRAM");
  // The first click, anywhere the pointer is, is a click.
  await click(await at(ArticlesZone.x, ArticlesZone.y));
  record("mouse", "first click on ARTICLES", await screenIs("list", 4000));
  record("focus", await evaluate("document.activeElement.id"));
  await press("Enter");
  await screenIs("reader", 4000);
  await sleep(600);
  const s = await state();
  record("described", s.name, s.description.slice(0, 40));
  // The band's lines, for the test to hold against the article's export; the layer holds each of them.
  fs.writeFileSync(path.join(work, "band-lines.txt"), s.bandLines.join("\n") + "\n");
  const same = JSON.stringify(s.layerLines) === JSON.stringify(s.bandLines.filter((line) => line));
  record("layer", s.bandLines.length, same ? "as-told" : "DIFFERENT");
  // A drag along a line of the layer selects that line's text, where it is drawn; the keys stay
  // with the canvas.
  const line = await evaluate(`(() => { const d = Array.from(document.querySelectorAll("#rows div"))
    .find((div) => div.textContent.length > 20); const r = d.getBoundingClientRect();
    return { text: d.textContent, x: r.x, y: r.y + r.height / 2, width: r.width }; })()`);
  await mouse("mouseMoved", { x: line.x + 2, y: line.y });
  await mouse("mousePressed", { x: line.x + 2, y: line.y }, { button: "left", clickCount: 1 });
  for (let i = 1; i <= 10; ++i) {
    await mouse("mouseMoved", { x: line.x + 2 + (line.width - 4) * i / 10, y: line.y }, { button: "left", buttons: 1 });
    await sleep(20);
  }
  await mouse("mouseReleased", { x: line.x + line.width - 2, y: line.y }, { button: "left", clickCount: 1 });
  await sleep(200);
  const copied = await evaluate("window.getSelection().toString()");
  record("select", copied === line.text ? "the line" : "OTHER: " + copied, await evaluate("document.activeElement.id"));
  const first = await firstLayerLine();
  const middle = await at(320, 300);
  for (let i = 0; i < 4; ++i) { await mouse("mouseWheel", middle, { deltaX: 0, deltaY: 100 }); await sleep(200); }
  await sleep(600);
  record("wheel", (await firstLayerLine()) !== first ? "moved" : "STILL");
  await press("Escape", 0, 80);
  record("escape", await screenIs("list", 4000));
  await press("Escape", 0, 80);
  await screenIs("menu", 4000);
  await press("Escape", 0, 80);
  await until("Module.tarnwickPage.state().ended", (e) => e === true, 4000);
  record("end", await noticeOf());
}

const noticeOf = () => evaluate(`(() => { const n = document.getElementById("notice");
  return [n.hidden ? "hidden" : "shown", n.className || "plain", n.querySelector("h2").textContent,
          n.querySelector("pre").textContent.split("\\n").pop(),
          Array.from(n.querySelectorAll("button, a"), (e) => e.textContent).join("+")].join("\\t"); })()`);

// Sound: mute remembered from one visit to the next, music after freeze and resume.
async function sound() {
  await emulate(Viewports[3]);
  await open(edition);
  await menuReady();
  await press("KeyM");
  await open(edition);
  await menuReady();
  record("music", "mute remembered", (await state()).muted ? "muted" : "NOT-MUTED", (await state()).soundLabel);
  await press("KeyM");
  await press("ArrowDown");
  await until("Module.tarnwickPage.state().musicPlaying", (p) => p === true, 4000);
  record("music", "playing", (await state()).soundLabel);
  // Frozen, the page is hidden too: while so, the music rests with the program.
  await send("Page.setWebLifecycleState", { state: "frozen" });
  await sleep(500);
  await send("Page.setWebLifecycleState", { state: "active" });
  const resting = await state();
  record("music", "hidden", resting.musicPlaying ? "PLAYING" : "paused");
  await browser.send("Target.activateTarget", { targetId });
  await send("Emulation.setFocusEmulationEnabled", { enabled: true });
  await sleep(800);
  const after = await state();
  record("music", "after freeze and resume", after.musicPlaying ? "playing" : "SILENT", after.soundLabel);
}

// Editions that lack a file or hold a damaged one, and a visit without JavaScript.
async function failures() {
  await emulate(Viewports[3]);
  const copy = (name) => {
    const folder = path.join(work, name);
    fs.cpSync(edition, folder, { recursive: true });
    return folder;
  };
  const cases = [
    ["no-viewer-js", (f) => fs.rmSync(path.join(f, "viewer.js"))],
    ["no-issue", (f) => fs.rmSync(path.join(f, "viewer-issue.js"))],
    ["damaged-issue-script", (f) => fs.writeFileSync(path.join(f, "viewer-issue.js"),
      "window.tarnwickIssue = { archive: \"AAAA\", music: false, module: \"\" };\n")],
    ["refused-archive", (f) => {
      const text = fs.readFileSync(path.join(f, "viewer-issue.js"), "utf8");
      const archive = zlib.inflateSync(Buffer.from(/archive: "([^"]*)"/.exec(text)[1], "base64"));
      const cut = zlib.deflateSync(archive.subarray(0, Math.floor(archive.length / 2)));
      fs.writeFileSync(path.join(f, "viewer-issue.js"), text.replace(/archive: "[^"]*"/, 'archive: "' +
        cut.toString("base64") + '"'));
    }],
  ];
  for (const [name, damage] of cases) {
    const folder = copy(name);
    damage(folder);
    const began = Date.now();
    await open(folder);
    await until("document.getElementById('notice').hidden", (h) => h === false, 10000);
    record("failure", name, (await noticeOf()), Date.now() - began < 9000 ? "in-time" : "LATE");
  }
  const noMusic = copy("no-music");
  fs.rmSync(path.join(noMusic, "music.ogg"));
  await open(noMusic);
  await screenIs("menu");
  await until("document.getElementById('status').textContent", (t) => /no music/i.test(t || ""), 4000);
  record("failure", "no-music", /no music in this edition/i.test(await evaluate("document.getElementById('status')" +
    ".textContent")) ? "said" : "UNSAID",
         (await evaluate("document.getElementById('sound').hidden")) ? "no-control" : "CONTROL");
  await send("Emulation.setScriptExecutionDisabled", { value: true });
  await open(edition);
  const without = await send("Runtime.evaluate", { returnByValue: true, expression: `(() => {
    const shown = (e) => !!e && getComputedStyle(e).display !== "none" && e.getClientRects().length > 0;
    const notice = document.querySelector("noscript p");
    return [notice && shown(notice) ? "notice" : "NO-NOTICE",
            ["#sound", "#fullscreen", "#status", "#frame", "#keys"].filter((s) => shown(document.querySelector(s)))
              .join(" ") || "no-controls"].join("\\t"); })()` });
  await send("Emulation.setScriptExecutionDisabled", { value: false });
  record("failure", "no-javascript", without.result.value);
}

// A tab of its own for each part (a frozen page stays behind).
async function newTab() {
  ({ targetId, sessionId } = await browser.newPage());
  await send("Page.enable");
  await send("Runtime.enable");
}

async function main() {
  browser.listen((m) => {
    if (m.sessionId === sessionId && m.method === "Runtime.exceptionThrown")
      process.stderr.write("page exception: " + JSON.stringify(m.params.exceptionDetails).slice(0, 400) + "\n");
  });
  await newTab();
  const downloads = path.join(work, "downloads");
  fs.mkdirSync(downloads, { recursive: true });
  await frames();
  await noFullscreen();
  await intro();
  await phone(downloads);
  await desktop();
  await sound();
  await newTab();
  await failures();
}

main().then(() => browser.close(), (error) => {
  process.stderr.write("browser visit failed: " + error.message + "\n");
  process.exitCode = 1;
  browser.kill();
});
