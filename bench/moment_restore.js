// Times the browser viewer's start at each address given, in headless Chromium: from the navigation
// until the program runs in real time at the moment's frame (or, without a moment, at its first
// retrace). Prints "LABEL MILLISECONDS FRAME" a line.
// usage: node moment_restore.js CHROMIUM EDITION_DIR LABEL=FRAGMENT_FILE...
"use strict";
const fs = require("fs");
const path = require("path");
const { start } = require("../tests/browser-support/devtools_pipe.js");

const [chromium, edition, ...runs] = process.argv.slice(2);
const browser = start(chromium);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const { sessionId } = await browser.newPage();
  await browser.send("Page.enable", {}, sessionId);
  const evaluate = async (expression) =>
    (await browser.send("Runtime.evaluate", { expression, returnByValue: true }, sessionId)).result.value;
  for (const run of runs) {
    const [label, file] = run.split("=");
    const fragment = fs.readFileSync(file, "utf8").trim();
    await browser.send("Page.navigate", { url: "about:blank" }, sessionId);
    await sleep(100);
    const began = Date.now();
    await browser.send("Page.navigate", { url: "file://" + path.resolve(edition, "viewer.html") + fragment }, sessionId);
    let state = null;
    for (;;) {
      state = await evaluate("window.Module && Module.tarnwickPage && Module.tarnwickPage.state().viewer && " +
                             "!Module.tarnwickPage.state().replaying ? Module.tarnwickPage.state().viewer : null")
                .catch(() => null);
      if (state && state.frame >= 1) break;
      if (Date.now() - began > 120000) throw new Error(label + ": never started");
      await sleep(5);
    }
    process.stdout.write(label + " " + (Date.now() - began) + " " + state.frame + "\n");
  }
}

main().then(() => browser.close(), (error) => {
  process.stderr.write("moment restore failed: " + error.message + "\n");
  process.exitCode = 1;
  browser.kill();
});
