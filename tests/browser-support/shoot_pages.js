// Screenshots of pages of a web edition in headless Chromium: OUT_DIR/PAGE.png for each PAGE, in a
// window of WIDTHxHEIGHT CSS pixels at 1x (WIDTHxHEIGHTm: a phone's, with touch), the page's link
// bar hidden (the frame alone) when asked with "frame".
// usage: node shoot_pages.js CHROMIUM EDITION_DIR OUT_DIR WIDTHxHEIGHT[m] frame|whole PAGE...
"use strict";
const fs = require("fs");
const path = require("path");
const devtools = require("./devtools_pipe");

const [chromium, folder, outDir, windowSize, what, ...pages] = process.argv.slice(2);
const browser = devtools.start(chromium);
const { send } = browser;

async function main() {
  const { sessionId } = await browser.newPage();
  const call = (method, params = {}) => send(method, params, sessionId);
  const [width, height] = windowSize.split("x").map((n) => parseInt(n, 10));
  const mobile = windowSize.endsWith("m");
  await call("Page.enable");
  await call("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile });
  await call("Emulation.setTouchEmulationEnabled", { enabled: mobile });
  for (const name of pages) {
    await browser.navigate(sessionId, "file://" + path.resolve(folder, name));
    const hide = what === "frame" ? "document.querySelectorAll('.bar').forEach((b) => b.style.visibility = 'hidden');" : "";
    await call("Runtime.evaluate", { expression: hide + "document.fonts.ready.then(() => 0)", awaitPromise: true });
    const shot = await call("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(path.join(outDir, name + ".png"), Buffer.from(shot.data, "base64"));
  }
}

main().catch((error) => {
  process.stderr.write("screenshots failed: " + error.message + "\n");
  process.exitCode = 1;
}).then(() => browser.close());
