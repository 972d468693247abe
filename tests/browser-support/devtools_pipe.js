// Headless Chromium driven over its DevTools pipe (file descriptors 3 and 4), with no packages:
// start(chromium) gives { send(method, params, sessionId), once(method), listen(fn), close(), pid }.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

function start(chromium, extraFlags = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "viewer-browser-"));
  const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--remote-debugging-pipe",
    "--user-data-dir=" + profile, ...extraFlags, "about:blank"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  // BROWSER_LOG=1 shows the browser's own messages.
  const log = process.env.BROWSER_LOG ? "inherit" : "ignore";
  const browser = spawn(chromium, flags, { stdio: ["ignore", "ignore", log, "pipe", "pipe"] });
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
        listeners.slice().forEach((listener) => listener(message));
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
  // The profile goes only once the browser has let go of it.
  async function close() {
    await send("Browser.close").catch(() => browser.kill());
    await exited;
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const listen = (listener) => listeners.push(listener);
  return { send, once, listen, close, kill: () => browser.kill(), pid: browser.pid };
}

module.exports = { start };
