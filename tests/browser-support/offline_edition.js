// A web edition published: served on 127.0.0.1 by a small server of its own, opened in headless
// Chromium until its service worker keeps it, then read offline (DevTools' network emulation, and
// the server gone): three articles, the search and the live viewer, which runs a script there.
// With --update, the server comes back on the same address with another edition, and the worker
// takes it in. Prints one record a line (fields separated by tabs):
//   manifest URL ERRORS NAME DISPLAY ICONS | worker STATE CACHED FILES | offline PAGE STATUS TEXT |
//   viewer STATUS CAPTURES | request URL STATUS (what reached the server) |
//   update CACHES FETCHED CHANGED same|differs (the files the new worker fetched against those
//   whose digests changed)
// usage: node offline_edition.js CHROMIUM EDITION_DIR [--update EDITION_DIR] PAGE PAGE PAGE
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const devtools = require("./devtools_pipe");

const [chromium, first, ...rest] = process.argv.slice(2);
let folder = first, update = "";
if (rest[0] === "--update") { update = rest[1]; rest.splice(0, 2); }
const articles = rest;
let requests = [];
const out = [];
function record(...fields) { out.push(fields.map((f) => String(f).replace(/[\t\n]/g, " ")).join("\t")); }

// What a server must send for the edition: the files with their types, nothing else.
const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".png": "image/png",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".ogg": "audio/ogg",
  ".txt": "text/plain; charset=utf-8", ".dat": "application/octet-stream", ".xm": "audio/xm" };
function serve(port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname).slice(1) || "index.html";
    const full = path.resolve(root, file);
    const ok = full.startsWith(root + path.sep) && fs.existsSync(full) && fs.statSync(full).isFile();
    record("request", file, ok ? 200 : 404);
    requests.push(file);
    if (!ok) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { "Content-Type": types[path.extname(full).toLowerCase()] || "application/octet-stream" });
    fs.createReadStream(full).pipe(response);
  });
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

async function main(browser) {
  const server = await serve();
  const port = server.address().port;
  const base = "http://127.0.0.1:" + port + "/";
  const { sessionId } = await browser.newPage();
  const call = (method, params = {}) => browser.send(method, params, sessionId);
  const evaluate = async (expression) => {
    const answer = await call("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (answer.exceptionDetails) throw new Error(expression.slice(0, 60) + ": " + answer.exceptionDetails.text);
    return answer.result.value;
  };
  const open = (url) => browser.navigate(sessionId, url);
  await call("Page.enable");
  await call("Network.enable");
  await call("Emulation.setDeviceMetricsOverride", { width: 640, height: 480, deviceScaleFactor: 1, mobile: false });

  // The first visit: the worker installs and keeps every file (a worker never ready is said after
  // 30 s).
  await open(base + "index.html");
  // Ready is an active worker, which may still be activating: its state is read once activated.
  const worker = await evaluate(`Promise.race([navigator.serviceWorker.ready.then(async (registration) => {
    const active = registration.active;
    if (active.state === "activating")
      await new Promise((resolve) => active.addEventListener("statechange", resolve, { once: true }));
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith("tarnwick-edition-")));
    return [registration.active.state, (await cache.keys()).length];
  }), new Promise((resolve) => setTimeout(() => resolve(["never ready", 0]), 30000))])`);
  const listed = (fs.readFileSync(path.join(folder, "service-worker.js"), "utf8").match(/^  "[^"]+": "[0-9a-f]{64}",$/gm) || []).length;
  record("worker", worker[0], worker[1], listed);
  const manifest = await call("Page.getAppManifest");
  const parsed = manifest.data ? JSON.parse(manifest.data) : {};
  record("manifest", manifest.url.replace(base, ""), manifest.errors.length, parsed.name, parsed.display,
    (parsed.icons || []).map((i) => i.src + " " + i.sizes).join(","));

  // Offline: the network gone for the page, and the server too.
  await call("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await new Promise((resolve) => server.close(resolve));
  for (const page of [...articles, "search.html?q=the"]) {
    await open(base + page);
    record("offline", page, ...(await evaluate(`document.fonts.ready.then(() => {
      const pre = document.querySelector("pre"), results = document.querySelectorAll("#results li");
      return [navigator.serviceWorker.controller ? "kept" : "network",
              pre ? pre.textContent.trim().split("\\n")[0] : results.length + " results"];
    })`)));
  }
  // The live viewer, where the edition has one, runs a script offline as it does from the folder
  // (a run that never ends is said after a minute, never waited on for ever).
  if (fs.existsSync(path.join(folder, "viewer.html"))) {
    await open(base + "viewer.html#script=" + encodeURIComponent("at 5 capture start.png\nat 6 quit\n"));
    const run = await evaluate(devtools.runEnded(60000));
    record("viewer", ...(run ? [run.status, run.captures.filter((c) => c.png).length] : ["never ended", 0]));
  }
  if (update) await takeUpdate(call, evaluate, open, base, port);
}

// The files of an edition with their digests, as its worker lists them.
function digests(edition) {
  const text = fs.readFileSync(path.join(edition, "service-worker.js"), "utf8");
  return new Map(Array.from(text.matchAll(/^  "([^"]+)": "([0-9a-f]{64})",$/gm), (m) => [m[1], m[2]]));
}

// Online again with another edition at the same address: the new worker fetches the files whose
// digests changed, takes the rest from the old cache, and the old cache goes.
async function takeUpdate(call, evaluate, open, base, port) {
  const before = digests(folder), after = digests(update);
  const changed = Array.from(after.keys()).filter((f) => before.get(f) !== after.get(f)).sort();
  const id = fs.readFileSync(path.join(update, "service-worker.js"), "utf8").match(/const Edition = "([0-9a-f]+)"/)[1];
  folder = update;
  const server = await serve(port);
  await call("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await open(base + "index.html");
  requests = [];
  const caches = await evaluate(`navigator.serviceWorker.getRegistration().then(async (registration) => {
    await registration.update();
    for (let wait = 0; wait < 200; ++wait) {
      const names = await caches.keys();
      if (names.length === 1 && names[0] === "tarnwick-edition-${id}") return names.length;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return (await caches.keys()).join(" ");
  })`);
  const fetched = requests.filter((f) => f !== "service-worker.js").sort();
  record("update", caches, fetched.length, changed.length, fetched.join() === changed.join() ? "same" : "differs");
  await new Promise((resolve) => server.close(resolve));
}

const browser = devtools.start(chromium);
main(browser).then(() => {
  process.stdout.write(out.join("\n") + "\n");
}, (error) => {
  process.stdout.write(out.join("\n") + "\n");
  process.stderr.write("offline run failed: " + error.message + "\n");
  process.exitCode = 1;
}).then(() => browser.close());
