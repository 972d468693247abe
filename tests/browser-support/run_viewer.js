// Runs the browser viewer of a web edition in headless Chromium in its deterministic mode
// (viewer.html#script=...) for each script given, and writes what window.tarnwickRun reports into
// OUT/<script's name>/: status, stdout, stderr, error (a run that failed), captures/NAME (the PNG
// files), files/NAME (what the
// program wrote), requests (every URL the page asked for, one a line) and milliseconds (from the
// page's load to the end of the run, for the benchmark). A script too long for an address (over
// 1 MiB encoded; Chromium refuses addresses of about 2 MB) is handed over as window.tarnwickScript.
// usage: node run_viewer.js CHROMIUM EDITION_DIR OUT_DIR [--args "ARGS"] SCRIPT...
"use strict";
const fs = require("fs");
const path = require("path");
const { start, runEnded } = require("./devtools_pipe.js");

const [chromium, edition, out, ...rest] = process.argv.slice(2);
let args = "";
if (rest[0] === "--args") { args = rest[1]; rest.splice(0, 2); }
const browser = start(chromium);
// A run that never ends fails after five minutes, inside the test's own time limit.
const RunBound = 300;

async function runScript(sessionId, scriptPath, requests) {
  const script = fs.readFileSync(scriptPath, "latin1");
  const encoded = encodeURIComponent(script);
  let handed = null;
  if (encoded.length > 1 << 20)
    handed = (await browser.send("Page.addScriptToEvaluateOnNewDocument",
                                 { source: "window.tarnwickScript = " + JSON.stringify(script) + ";" }, sessionId)).identifier;
  const url = "file://" + path.resolve(edition, "viewer.html") + "#" + (handed ? "" : "script=" + encoded) +
    (args ? "&args=" + encodeURIComponent(args) : "");
  requests.length = 0;
  await browser.navigate(sessionId, url);
  const began = Date.now();
  const { result } = await browser.send("Runtime.evaluate",
    { awaitPromise: true, returnByValue: true, expression: runEnded(RunBound * 1000) }, sessionId);
  const run = result.value;
  if (!run) throw new Error(path.basename(scriptPath) + ": the run never ended in " + RunBound + " s");
  if (handed) await browser.send("Page.removeScriptToEvaluateOnNewDocument", { identifier: handed }, sessionId);
  const milliseconds = Date.now() - began;
  const folder = path.join(out, path.basename(scriptPath).replace(/\.[^.]*$/, ""));
  fs.mkdirSync(path.join(folder, "captures"), { recursive: true });
  fs.mkdirSync(path.join(folder, "files"), { recursive: true });
  fs.writeFileSync(path.join(folder, "status"), String(run.status));
  fs.writeFileSync(path.join(folder, "stdout"), Buffer.from(run.stdout, "latin1"));
  fs.writeFileSync(path.join(folder, "stderr"), Buffer.from(run.stderr || "", "latin1"));
  fs.writeFileSync(path.join(folder, "error"), run.error || "");
  for (const c of run.captures)
    if (c.png) fs.writeFileSync(path.join(folder, "captures", c.name), Buffer.from(c.png.split(",")[1], "base64"));
  fs.writeFileSync(path.join(folder, "captures.txt"), run.captures.map((c) => c.frame + " " + c.name).join("\n"));
  for (const f of run.files) fs.writeFileSync(path.join(folder, "files", f.name), Buffer.from(f.base64, "base64"));
  fs.writeFileSync(path.join(folder, "requests"), requests.join("\n") + "\n");
  fs.writeFileSync(path.join(folder, "milliseconds"), String(milliseconds));
}

async function main() {
  const { sessionId } = await browser.newPage();
  const requests = [];
  browser.listen((m) => {
    if (m.method === "Network.requestWillBeSent" && m.sessionId === sessionId) {
      const url = m.params.request.url;
      requests.push(url.startsWith("data:") ? url.slice(0, 40) : url.split("#")[0]);
    }
  });
  // The page's own messages and failures, for whoever reads the test's output.
  browser.listen((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === "Runtime.consoleAPICalled")
      process.stderr.write("page: " + m.params.args.map((a) => a.value).join(" ") + "\n");
    if (m.method === "Runtime.exceptionThrown")
      process.stderr.write("page exception: " + JSON.stringify(m.params.exceptionDetails).slice(0, 600) + "\n");
  });
  await browser.send("Runtime.enable", {}, sessionId);
  await browser.send("Network.enable", {}, sessionId);
  await browser.send("Page.enable", {}, sessionId);
  await browser.send("Emulation.setDeviceMetricsOverride",
    { width: 1280, height: 1024, deviceScaleFactor: 1, mobile: false }, sessionId);
  for (const script of rest) await runScript(sessionId, script, requests);
}

main().then(() => browser.close(), (error) => {
  process.stderr.write("browser run failed: " + error.message + "\n");
  process.exitCode = 1;
  browser.kill();
});
