// Moments of the browser viewer in headless Chromium. Drives real-time sessions (on a desktop: the
// pointer, the wheel, keys, the options dialogs, F2; on a phone: taps, swipes, the touch keys),
// holds each one's clock, takes the address and opens it in a new page, which must show the same
// frame; opens the viewer link of every article page at a line; opens bad links. Writes
// OUT/NAME-link.txt, OUT/NAME-before.png and OUT/NAME-after.png for each session, and prints one
// record a line (fields separated by tabs):
//   session NAME SAME|DIFFERENT FRAME-BEFORE FRAME-AFTER MUSIC-SECONDS (the rendition's place after the
//                                                                      reload; NAME desktop or phone)
//   article PAGE LINES LINE SCREEN ARTICLE FIRST-LINE   (the viewer's state at the page's viewer link
//                                                       at #line=LINE; SCREEN "none" without a link)
//   options PAGE SCREEN ARTICLE                   (at the page's S hint; its frame in OUT/options-PAGE.png)
//   bad NAME SCREEN STATUS                        (a bad link: the screen after it, the page's line)
//   ended NAME STATUS                             (a moment that ends the program: its exit status)
// usage: node moment_viewer.js CHROMIUM EDITION_DIR OUT_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { start } = require("./devtools_pipe.js");

const [chromium, edition, out] = process.argv.slice(2);
const browser = start(chromium);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const record = (...fields) => process.stdout.write(fields.join("\t") + "\n");
const viewerUrl = "file://" + path.resolve(edition, "viewer.html");

async function main() {
  const { sessionId } = await browser.newPage();
  browser.listen((m) => {
    if (m.sessionId === sessionId && m.method === "Runtime.exceptionThrown")
      process.stderr.write("page exception: " + JSON.stringify(m.params.exceptionDetails).slice(0, 600) + "\n");
  });
  await browser.send("Runtime.enable", {}, sessionId);
  await browser.send("Page.enable", {}, sessionId);
  await browser.send("Emulation.setDeviceMetricsOverride",
    { width: 1400, height: 1050, deviceScaleFactor: 1, mobile: false }, sessionId);
  const evaluate = async (expression) =>
    (await browser.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true }, sessionId))
      .result.value;
  const state = () => evaluate("Module.tarnwickPage.state()");
  const status = () => evaluate("document.getElementById('status').textContent");
  const key = (code, type) =>
    browser.send("Input.dispatchKeyEvent", { type, code, key: code, windowsVirtualKeyCode: 0 }, sessionId);
  const press = async (code, held = 120) => { await key(code, "rawKeyDown"); await sleep(held); await key(code, "keyUp"); };
  const mouse = (type, x, y, button = "none") =>
    browser.send("Input.dispatchMouseEvent", { type, x, y, button, clickCount: 1 }, sessionId);
  // A fresh load, even where only the fragment differs from the page's address.
  async function open(url) {
    await browser.navigate(sessionId, "about:blank");
    await browser.navigate(sessionId, url);
  }
  // Until the moment is restored and the program runs in real time (or has ended).
  async function restored() {
    for (let i = 0; i < 600; ++i) {
      const s = await state().catch(() => null);
      if (s && s.viewer && !s.replaying) return s;
      if (await evaluate("!!(window.tarnwickRun && window.tarnwickRun.done)")) return null;
      await sleep(50);
    }
    throw new Error("the moment was never restored");
  }
  const canvasPng = () => evaluate("Module.tarnwickPage.frame()");  // the page's 640x480 frame
  const savePng = (name, data) => fs.writeFileSync(path.join(out, name), Buffer.from(data.split(",")[1], "base64"));

  // --- real-time sessions, held, their addresses opened again ---
  const emulate = async (width, height, touchScreen) => {
    await browser.send("Emulation.setDeviceMetricsOverride",
      { width, height, deviceScaleFactor: 1, mobile: touchScreen }, sessionId);
    await browser.send("Emulation.setTouchEmulationEnabled",
      { enabled: touchScreen, maxTouchPoints: touchScreen ? 5 : 1 }, sessionId);
  };
  const screenIs = async (name) => {
    for (let i = 0; i < 160 && ((await state().catch(() => null)) || {}).screen !== name; ++i) await sleep(50);
    await sleep(400);
  };
  const at = async (pageX, pageY) => {
    const s = await state();
    return { x: s.x + pageX * s.width / 640, y: s.y + pageY * s.height / 480 };
  };
  const touch = (type, points) => browser.send("Input.dispatchTouchEvent",
    { type, touchPoints: points.map((p, id) => ({ x: p.x, y: p.y, id })) }, sessionId);
  const tap = async (point) => { await touch("touchStart", [point]); await sleep(60); await touch("touchEnd", []); };
  const tapKey = async (key) => {
    const box = await evaluate(`(() => { const r = document.querySelector('#keys [data-key="${key}"]')` +
      `.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
    await tap(box);
  };
  const swipe = async (from, dy) => {
    await touch("touchStart", [from]);
    for (let i = 1; i <= 12; ++i) { await touch("touchMove", [{ x: from.x, y: from.y + dy * i / 12 }]); await sleep(40); }
    await touch("touchEnd", []);
  };
  const click = async (point) => {
    await mouse("mouseMoved", point.x, point.y);
    await sleep(50);
    await mouse("mousePressed", point.x, point.y, "left");
    await sleep(120);
    await mouse("mouseReleased", point.x, point.y, "left");
  };
  const wheel = async (point, times) => {
    for (let i = 0; i < times; ++i) {
      await browser.send("Input.dispatchMouseEvent",
        { type: "mouseWheel", x: point.x, y: point.y, deltaX: 0, deltaY: 100 }, sessionId);
      await sleep(200);
    }
  };
  const sessions = {
    // The mouse, the wheel and the keys, the options dialogs, F2.
    async desktop() {
      await click(await at(300, 120));  // ARTICLES
      await screenIs("list");
      await wheel(await at(320, 300), 2);
      await press("ArrowDown");
      await sleep(300);
      await press("Enter");
      await screenIs("reader");
      await wheel(await at(320, 300), 3);
      await press("PageDown");
      await sleep(300);
      await press("F2");
      await sleep(300);
      await press("KeyS");  // the options: the third speed, the shrinked band
      await screenIs("options");
      await press("ArrowDown");
      await press("ArrowDown");
      await sleep(200);
      await press("Enter");
      await sleep(300);
      await press("ArrowDown");
      await sleep(200);
      await press("Enter");
      await sleep(300);
      await press("ArrowDown", 700);
      await mouse("mouseMoved", ...Object.values(await at(320, 475)));  // below the band: the text moves
      await sleep(400);
      await mouse("mouseMoved", ...Object.values(await at(320, 300)));
    },
    // Taps, swipes and the touch keys.
    async phone() {
      await tap(await at(300, 120));
      await screenIs("list");
      await tapKey("ArrowDown");
      await sleep(300);
      await tapKey("Enter");
      await screenIs("reader");
      await swipe(await at(320, 380), -240);
      await sleep(300);
      await tapKey("PageDown");
      await sleep(300);
      await tapKey("KeyS");
      await screenIs("options");
      await tapKey("Enter");
      await sleep(400);
      await tapKey("Enter");
      await screenIs("reader");
      await swipe(await at(320, 200), 120);
    },
  };
  let sessionLink = null;
  for (const [name, drive] of Object.entries(sessions)) {
    if (name === "phone") await emulate(390, 844, true);
    else await emulate(1400, 1050, false);
    await open(viewerUrl);
    await screenIs("menu");
    await sleep(1000);  // the menu's opening has run
    await drive();
    await evaluate("Module.tarnwickPage.hold(true)");
    await sleep(300);
    const before = await state();
    const link = await evaluate("Module.tarnwickPage.link()");
    const framePng = await canvasPng();
    fs.writeFileSync(path.join(out, name + "-link.txt"), link);
    savePng(name + "-before.png", framePng);
    await open(link + "&hold");
    const after = await restored();
    await sleep(300);
    const again = await canvasPng();
    savePng(name + "-after.png", again);
    record("session", name, again === framePng ? "SAME" : "DIFFERENT", before.viewer.frame, after.viewer.frame,
           (await state()).musicTime);
    if (!sessionLink) sessionLink = link;
  }
  await emulate(1400, 1050, false);
  const link = sessionLink;

  // --- every article page's viewer link, at a line, and its S hint ---
  const pages = fs.readdirSync(edition).filter((name) => /^article-\d+\.html$/.test(name)).sort();
  for (const page of pages) {
    const lines = Number((/data-lines="(\d+)"/.exec(fs.readFileSync(path.join(edition, page), "utf8")) || [0, 0])[1]);
    const line = Math.max(1, Math.min(lines, 12 + (Number(page.slice(8, 10)) * 7) % 40));
    await open("file://" + path.resolve(edition, page) + "#line=" + line);
    await sleep(100);
    const viewer = await evaluate("(document.querySelector('a.viewer') || {}).href || ''");
    const hint = await evaluate("(document.querySelector('a.hint.options') || {}).href || ''");
    if (!viewer) { record("article", page, lines, line, "none"); continue; }
    await open(viewer + "&hold");
    const s = (await restored()).viewer;
    record("article", page, lines, line, s.screen, s.article, s.firstLine);
    if (page === "article-24.html" && hint) {
      await open(hint + "&hold");
      const o = (await restored()).viewer;
      await sleep(300);
      savePng("options-" + page.replace(".html", ".png"), await canvasPng());
      fs.writeFileSync(path.join(out, "options-" + page.replace(".html", ".txt")), hint);
      record("options", page, o.screen, o.article);
    }
  }

  // --- bad links: one line, a normal start ---
  const value = new URL(link).hash.slice("#moment=".length);
  const recordBytes = zlib.inflateRawSync(Buffer.from(value, "base64url"));
  const pack = (bytes) => zlib.deflateRawSync(bytes).toString("base64url");
  const otherArchive = Buffer.from(recordBytes);
  otherArchive[4] ^= 0xFF;
  const badEvent = Buffer.concat([recordBytes, Buffer.from([0x07])]);  // an event of no known kind
  const bad = [
    ["damaged", value.slice(0, 20) + "*" + value.slice(21)],
    ["truncated", value.slice(0, 4 * Math.floor(value.length / 8))],  // cut where base64 may end
    ["oversized", "A".repeat(600 * 1024)],
    ["foreign", pack(Buffer.from("not a moment at all"))],
    ["another-archive", pack(otherArchive)],
    ["garbage-event", pack(badEvent)],
  ];
  for (const [name, text] of bad) {
    await open(viewerUrl + "#moment=" + text);
    const s = await restored();
    await sleep(1500);
    const after = await state();
    record("bad", name, after.viewer ? after.viewer.screen : "none", await status());
    void s;
  }
  // Esc on the menu at frame 30: the program ends, as any end is shown.
  const escape = Buffer.concat([recordBytes.subarray(0, 4 + 32), Buffer.from([40, 0, 0xF0, 0x01, 0x01])]);  // 30 << 3 as a varint
  await open(viewerUrl + "#moment=" + pack(escape));
  for (let i = 0; i < 200 && !(await evaluate("!!window.tarnwickRun")); ++i) await sleep(50);
  record("ended", "escape", await evaluate("window.tarnwickRun ? window.tarnwickRun.status : 'none'"));
}

main().then(() => browser.close(), (error) => {
  process.stderr.write("moment drive failed: " + error.message + "\n");
  process.exitCode = 1;
  browser.kill();
});
