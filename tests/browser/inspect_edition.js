// Opens every page of a web edition in headless Chromium, driven over its DevTools pipe, and
// prints what the browser made of it, one record a line (fields separated by tabs):
//   page NAME | title TEXT | line N TEXT | span N COLUMN COLOUR TEXT |
//   image SRC NATURALWIDTH NATURALHEIGHT LEFT TOP WIDTH HEIGHT (box against the text's origin) |
//   font STATUS | request URL | link HREF |
//   keys PAGE KEYS... -> PAGE SCROLLY (where the viewer's keys lead, JavaScript on) |
//   music SECONDS (the length of the menu's music as the browser decodes it, or none)
// and saves a 640x480 screenshot of one page, one at twice the size (NAME-2x.png) and one with
// JavaScript turned off (NAME-nojs.png).
// usage: node inspect_edition.js CHROMIUM EDITION_DIR SCREENSHOT_PAGE SCREENSHOT_FILE
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const [chromium, folder, shotPage, shotFile] = process.argv.slice(2);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "edition-browser-"));
const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--remote-debugging-pipe",
  "--user-data-dir=" + profile, "about:blank"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
const browser = spawn(chromium, flags, { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
const exited = new Promise((resolve) => browser.on("exit", resolve));

let nextId = 1, buffered = "";
const waiting = new Map(), listeners = [];
browser.stdio[4].on("data", (chunk) => {
  buffered += chunk.toString();
  let end;
  while ((end = buffered.indexOf("\0")) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (message.id && waiting.has(message.id)) {
      const { resolve, reject } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error))); else resolve(message.result);
    } else {
      listeners.forEach((listener) => listener(message));
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  browser.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}
function once(method) {
  return new Promise((resolve) => {
    const listener = (m) => {
      if (m.method === method) { listeners.splice(listeners.indexOf(listener), 1); resolve(m); }
    };
    listeners.push(listener);
  });
}
const out = [];
function record(...fields) { out.push(fields.map((f) => String(f).replace(/[\t\n]/g, " ")).join("\t")); }

// Runs in the page: its titles, text lines, coloured spans and placed images.
function pageFacts() {
  const facts = [];
  const add = (...f) => facts.push(f);
  document.querySelectorAll("h1, ol a").forEach((e) => add("title", e.textContent));
  document.querySelectorAll("a[href]").forEach((a) => add("link", a.getAttribute("href")));
  const pre = document.querySelector("pre");
  if (pre) {
    const origin = pre.getBoundingClientRect();
    pre.textContent.split("\n").forEach((text, n) => add("line", n, text));
    let line = 0, column = 0;
    pre.childNodes.forEach((node) => {
      const text = node.textContent;
      if (node.nodeType === Node.ELEMENT_NODE) add("span", line, column, getComputedStyle(node).color, text);
      for (const c of text) { if (c === "\n") { line++; column = 0; } else column++; }
    });
    document.querySelectorAll("article img").forEach((img) => {
      const box = img.getBoundingClientRect();
      add("image", img.getAttribute("src"), img.naturalWidth, img.naturalHeight, box.left - origin.left,
          box.top - origin.top, box.width, box.height);
    });
  }
  document.fonts.forEach((f) => add("font", f.status));
  return facts;
}

async function main() {
  const { targetId } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
  listeners.push((m) => {
    if (m.method !== "Network.requestWillBeSent" || m.sessionId !== sessionId) return;
    const url = m.params.request.url;
    record("request", url.startsWith("data:") ? url.slice(0, 40) : url);
  });
  await send("Network.enable", {}, sessionId);
  await send("Page.enable", {}, sessionId);
  await send("Emulation.setDeviceMetricsOverride",
      { width: 640, height: 480, deviceScaleFactor: 1, mobile: false }, sessionId);
  // viewer.html is the program itself, not a page (run_viewer.js drives it).
  const pages = fs.readdirSync(folder).filter((f) => f.endsWith(".html") && f !== "viewer.html").sort();
  for (const name of pages) {
    const loaded = once("Page.loadEventFired");
    await send("Page.navigate", { url: "file://" + path.resolve(folder, name) }, sessionId);
    await loaded;
    await send("Runtime.evaluate", { expression: "document.fonts.ready", awaitPromise: true }, sessionId);
    record("page", name);
    const { result } = await send("Runtime.evaluate",
      { expression: "(" + pageFacts + ")()", returnByValue: true }, sessionId);
    result.value.forEach((f) => record(...f));
    if (name === "index.html") {
      const { result } = await send("Runtime.evaluate", { awaitPromise: true, returnByValue: true, expression: `
        new Promise((resolve) => {
          const audio = document.getElementById("music");
          if (!audio) return resolve("none");
          audio.onloadedmetadata = () => resolve(audio.duration);
          audio.onerror = () => resolve("error");
          audio.preload = "metadata";
          audio.load();
        })` }, sessionId);
      record("music", result.value);
    }
    if (name === shotPage) {
      const shot = await send("Page.captureScreenshot", { format: "png" }, sessionId);
      fs.writeFileSync(shotFile, Buffer.from(shot.data, "base64"));
      // The same screen at twice the size, as a browser zoomed to 200% shows it.
      await send("Emulation.setDeviceMetricsOverride",
      { width: 640, height: 480, deviceScaleFactor: 2, mobile: false }, sessionId);
      const double = await send("Page.captureScreenshot", { format: "png" }, sessionId);
      fs.writeFileSync(shotFile.replace(/\.png$/, "-2x.png"), Buffer.from(double.data, "base64"));
      await send("Emulation.setDeviceMetricsOverride",
      { width: 640, height: 480, deviceScaleFactor: 1, mobile: false }, sessionId);
      // And with JavaScript turned off.
      await send("Emulation.setScriptExecutionDisabled", { value: true }, sessionId);
      const reloaded = once("Page.loadEventFired");
      await send("Page.reload", {}, sessionId);
      await reloaded;
      const plain = await send("Page.captureScreenshot", { format: "png" }, sessionId);
      fs.writeFileSync(shotFile.replace(/\.png$/, "-nojs.png"), Buffer.from(plain.data, "base64"));
      await send("Emulation.setScriptExecutionDisabled", { value: false }, sessionId);
    }
  }
  // The viewer's keys: on the menu, on a list, in the reader.
  const press = async (key) => {
    const codes = { ArrowDown: 40, ArrowUp: 38, Enter: 13, Escape: 27, PageDown: 34, PageUp: 33 };
    for (const type of ["rawKeyDown", "keyUp"])
      await send("Input.dispatchKeyEvent", { type, key, code: key, windowsVirtualKeyCode: codes[key] }, sessionId);
  };
  const here = async () => {
    const { result } = await send("Runtime.evaluate",
      { expression: "location.pathname.split('/').pop() + ' ' + scrollY", returnByValue: true }, sessionId);
    return result.value;
  };
  for (const [start, keys] of [["index.html", ["ArrowDown", "Enter"]],
                               ["section-1.html", ["ArrowDown", "ArrowDown", "Enter"]],
                               ["article-00.html", ["PageDown", "ArrowDown"]], ["article-00.html", ["Escape"]]]) {
    let loaded = once("Page.loadEventFired");
    await send("Page.navigate", { url: "file://" + path.resolve(folder, start) }, sessionId);
    await loaded;
    for (const key of keys) {
      loaded = key === "Enter" || key === "Escape" ? once("Page.loadEventFired") : null;
      await press(key);
      if (loaded) await loaded;
    }
    record("keys", start, keys.join(" "), await here());
  }
  await send("Browser.close");
}

// The profile goes only once the browser has let go of it.
main().then(() => {
  process.stdout.write(out.join("\n") + "\n");
}, (error) => {
  process.stderr.write("browser inspection failed: " + error.message + "\n");
  process.exitCode = 1;
  browser.kill();
}).then(() => exited).then(() => fs.rmSync(profile, { recursive: true, force: true }));
