// Drives the browser viewer of a web edition in real time in headless Chromium, as a reader would:
// the keys of the menu, a list and the reader, F2, F12 and the loss of focus, and prints what the
// page did, one record a line (fields separated by tabs):
//   scale N | music BEFORE-KEY AFTER-KEY (playing or silent) | status TEXT | held N (keys the page
//   holds for the program after the page lost focus) | download NAME (into DOWNLOAD_DIR)
// usage: node drive_viewer.js CHROMIUM EDITION_DIR DOWNLOAD_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const { start } = require("./devtools_pipe.js");

const [chromium, edition, downloads] = process.argv.slice(2);
const browser = start(chromium);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const record = (...fields) => process.stdout.write(fields.join("\t") + "\n");

async function main() {
  const { sessionId } = await browser.newPage();
  await browser.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: path.resolve(downloads) });
  await browser.send("Page.enable", {}, sessionId);
  await browser.send("Emulation.setDeviceMetricsOverride",
    { width: 1400, height: 1050, deviceScaleFactor: 1, mobile: false }, sessionId);
  const evaluate = async (expression) =>
    (await browser.send("Runtime.evaluate", { expression, returnByValue: true }, sessionId)).result.value;
  const state = () => evaluate("Module.tarnwickPage.state()");
  const key = async (code, type) =>
    browser.send("Input.dispatchKeyEvent", { type, code, key: code, windowsVirtualKeyCode: 0 }, sessionId);
  // Held long enough for the program to see it (the lists and the reader look every few frames).
  const press = async (code) => { await key(code, "rawKeyDown"); await sleep(150); await key(code, "keyUp"); };
  await browser.navigate(sessionId, "file://" + path.resolve(edition, "viewer.html"));
  await sleep(2500);  // the intro, then the menu
  record("scale", (await state()).scale);
  const silentBefore = !(await state()).musicPlaying;
  await press("Enter");  // the first key: sound is allowed from here on
  await sleep(800);
  record("music", silentBefore ? "silent" : "playing", (await state()).musicPlaying ? "playing" : "silent");
  await press("Enter");
  await sleep(800);
  await press("F2");
  await sleep(800);
  record("status", await evaluate("document.getElementById('status').textContent"));
  await press("F12");
  await sleep(800);
  record("status", await evaluate("document.getElementById('status').textContent"));
  // A key held while the page loses focus is released for the program.
  await key("ArrowDown", "rawKeyDown");
  await sleep(100);
  const heldBefore = (await state()).held;
  await evaluate("window.dispatchEvent(new Event('blur'))");
  record("held", heldBefore, (await state()).held);
  for (const name of fs.readdirSync(downloads).sort()) record("download", name);
}

main().then(() => browser.close(), (error) => {
  process.stderr.write("browser drive failed: " + error.message + "\n");
  process.exitCode = 1;
  browser.kill();
});
