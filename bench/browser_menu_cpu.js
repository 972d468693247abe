// The share of a core the browser viewer takes in real time on the main menu (the particles move
// every frame), in headless Chromium: the processor time of all the browser's processes over a few
// seconds on the menu, less the same browser showing a blank page, at the page's 1x and 2x scale.
// For scale, the same for a page that only asks for every animation frame: the browser's own share
// of any page that runs on animation frames, which no drawing of the viewer's can go below.
// usage: node browser_menu_cpu.js CHROMIUM EDITION_DIR
"use strict";
const path = require("path");
const { start } = require("../tests/browser-support/devtools_pipe.js");
const { treeSeconds } = require("./process_time.js");

const [chromium, edition] = process.argv.slice(2);
const Seconds = 5;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function share(browser, sessionId, url, width, height) {
  await browser.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false },
    sessionId);
  for (const next of ["about:blank", url]) await browser.navigate(sessionId, next);  // a fresh load each time
  await sleep(2000);  // the intro and the menu's start
  const before = treeSeconds(browser.pid), began = Date.now();
  await sleep(Seconds * 1000);
  return (treeSeconds(browser.pid) - before) / ((Date.now() - began) / 1000);
}

async function main() {
  const browser = start(chromium);
  const { sessionId } = await browser.newPage();
  await browser.send("Page.enable", {}, sessionId);
  const viewer = "file://" + path.resolve(edition, "viewer.html") + "#args=/ns";
  const blank = await share(browser, sessionId, "about:blank", 640, 520);
  const frameLoop = "data:text/html," + encodeURIComponent("<body style='background:#000'><script>" +
    "requestAnimationFrame(function f() { requestAnimationFrame(f); });</script>");
  const loop = await share(browser, sessionId, frameLoop, 660, 520);
  console.log("a page asking for every animation frame and drawing nothing: " + ((loop - blank) * 100).toFixed(1) +
    "% of a core");
  for (const [scale, width, height] of [[1, 660, 520], [2, 1300, 1000]]) {
    const menu = await share(browser, sessionId, viewer, width, height);
    console.log("menu in real time, page at " + scale + "x: " + ((menu - blank) * 100).toFixed(1) +
      "% of a core (browser with a blank page: " + (blank * 100).toFixed(1) + "%)");
  }
  await browser.close();
}
main().catch((error) => { console.error("browser_menu_cpu: " + error.message); process.exitCode = 1; });
