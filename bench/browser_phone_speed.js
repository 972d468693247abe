// The live viewer at a phone's speed: headless Chromium with its processor throttled four times, a
// phone's window (390x844 at ratio 3, touch: the frame filled sharply, the page drawn at 2x and
// reduced). For each screen, the share of the card's retraces the page's animation frames missed
// (the program keeps 60 Hz when none are), and the processor time of the browser's processes
// against the same browser showing a bare page that only redraws a 640x480 canvas at the frame's
// size every animation frame. The screens: the menu with music (the demo edition), the list
// sliding, the reader's densest scroll and the fire (the benchmark's edition).
// usage: node browser_phone_speed.js CHROMIUM DEMO_EDITION BENCH_EDITION BUSY_ROW FIRE_ROW
"use strict";
const path = require("path");
const { start } = require("../tests/browser-support/devtools_pipe.js");
const { treeSeconds } = require("./process_time.js");

const [chromium, demo, bench, busyRow, fireRow] = process.argv.slice(2);
const Seconds = 6, Throttle = 4;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const browser = start(chromium, ["--autoplay-policy=no-user-gesture-required"]);
let sessionId = null;
const send = (method, params = {}) => browser.send(method, params, sessionId);
const evaluate = async (expression) =>
  (await send("Runtime.evaluate", { expression, returnByValue: true })).result.value;

async function open(url) {
  for (const next of ["about:blank", url]) await browser.navigate(sessionId, next);
}
async function key(code, type) {
  const codes = { Enter: 13, ArrowDown: 40, ArrowUp: 38, PageDown: 34 };
  await send("Input.dispatchKeyEvent", { type, code, key: code, windowsVirtualKeyCode: codes[code] || 0 });
}
async function press(code, hold = 120) {
  await key(code, "rawKeyDown");
  await sleep(hold);
  await key(code, "keyUp");
  await sleep(250);
}
// The processor time and the retraces over the measured seconds, while `during` runs.
async function measure(during) {
  const before = await evaluate("Module.tarnwickPage.state().retraces");
  const cpu = treeSeconds(browser.pid), began = Date.now();
  await Promise.all([sleep(Seconds * 1000), during ? during() : null]);
  const seconds = (Date.now() - began) / 1000;
  const after = await evaluate("Module.tarnwickPage.state().retraces");
  const taken = after.taken - before.taken, missed = after.missed - before.missed;
  return { cpu: (treeSeconds(browser.pid) - cpu) / seconds, missed: missed / Math.max(1, taken + missed),
           retraces: taken + missed };
}
const viewer = (edition) => "file://" + path.resolve(edition, "viewer.html");
async function toRow(row) {
  await press("Enter");  // the menu's first section
  await sleep(800);
  for (let i = 0; i < row; ++i) await press("ArrowDown");
  await press("Enter");
  await sleep(800);
}

async function main() {
  ({ sessionId } = await browser.newPage());
  await send("Page.enable");
  await send("Emulation.setDeviceMetricsOverride", { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  await send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await send("Emulation.setCPUThrottlingRate", { rate: Throttle });

  // The bare page: a canvas of the page's size, drawn every animation frame, shown at the frame's.
  const bare = "data:text/html," + encodeURIComponent("<body style='margin:0;background:#000'>" +
    "<canvas width=640 height=480 style='width:390px;height:292.67px'></canvas><script>" +
    "const c = document.querySelector('canvas').getContext('2d'); const p = new ImageData(640, 480);" +
    "let n = 0; requestAnimationFrame(function f() { p.data.fill(n++ & 255); c.putImageData(p, 0, 0);" +
    " requestAnimationFrame(f); });</script>");
  await open(bare);
  await sleep(1500);
  const reference = treeSeconds(browser.pid), began = Date.now();
  await sleep(Seconds * 1000);
  const bareCpu = (treeSeconds(browser.pid) - reference) / ((Date.now() - began) / 1000);
  console.log("phone speed (CPU throttled " + Throttle + "x, 390x844 at ratio 3): bare page redrawing a canvas: " +
              (bareCpu * 100).toFixed(1) + "% of a core");
  const report = (name, result) => console.log(name.padEnd(26) + " retraces missed " +
    (result.missed * 100).toFixed(2).padStart(6) + "% of " + result.retraces + " (goal at most 1%)   CPU " +
    (result.cpu / bareCpu).toFixed(2) + "x the bare page (goal at most 1.25x)");

  await open(viewer(demo) + "#args=");
  await sleep(3000);
  await press("ArrowDown");  // a key: the music may start
  await press("ArrowUp");
  report("menu with music", await measure());
  await press("Enter");
  await sleep(800);
  report("list sliding", await measure(async () => {
    for (let i = 0; i < 8; ++i) await press("ArrowDown", 100);
    for (let i = 0; i < 8; ++i) await press("ArrowUp", 100);
  }));

  await open(viewer(bench) + "#args=/ns");
  await sleep(3000);
  await toRow(Number(busyRow));
  await key("ArrowDown", "rawKeyDown");  // gliding down the densest text
  report("reader, densest scroll", await measure());
  await key("ArrowDown", "keyUp");

  await open(viewer(bench) + "#args=/ns");
  await sleep(3000);
  await toRow(Number(fireRow));
  await press("PageDown");
  await sleep(500);
  report("fire article, fire in view", await measure());
  await browser.close();
}
main().catch((error) => { console.error("browser_phone_speed: " + error.message); process.exitCode = 1; browser.kill(); });
