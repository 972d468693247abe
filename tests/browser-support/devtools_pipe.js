// Headless Chromium driven over its DevTools pipe (file descriptors 3 and 4), with no packages:
// start(chromium) gives { send(method, params, sessionId), once(method, ms), listen(fn), newPage(),
// navigate(sessionId, url), close(), pid }; runEnded(ms) waits in the page for the viewer's run.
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
  // An event that never comes fails the wait after `ms` (a page that never loads ends the run with a
  // message instead of holding it until the test's own time runs out); the timer keeps nobody alive.
  function once(method, ms = 60000) {
    return new Promise((resolve, reject) => {
      const stop = () => {
        clearTimeout(timer);
        const at = listeners.indexOf(listener);
        if (at >= 0) listeners.splice(at, 1);
      };
      const listener = (m) => {
        if (m.method === method) { stop(); resolve(m); }
      };
      const timer = setTimeout(() => { stop(); reject(new Error(method + " never came in " + ms / 1000 + " s")); }, ms);
      timer.unref();
      listeners.push(listener);
    });
  }
  // The profile goes only once the browser has let go of it.
  async function close() {
    await send("Browser.close").catch(() => browser.kill());
    await exited;
    fs.rmSync(profile, { recursive: true, force: true });
  }
  // A new tab, attached with a session of its own.
  async function newPage() {
    const { targetId } = await send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    return { targetId, sessionId };
  }
  // Opens `url` in the session's tab and waits for its load (the wait is once's, bounded).
  const navigate = (sessionId, url) =>
    Promise.all([once("Page.loadEventFired"), send("Page.navigate", { url }, sessionId)]);
  const listen = (listener) => listeners.push(listener);
  return { send, once, listen, newPage, navigate, close, kill: () => browser.kill(), pid: browser.pid };
}

// An expression for Runtime.evaluate (awaitPromise) that waits for the viewer's run to end: the page's
// window.tarnwickRun, or null when it has not ended after `ms`.
function runEnded(ms) {
  return `new Promise((resolve) => {
    const until = Date.now() + ${ms};
    const look = () => window.tarnwickRun && window.tarnwickRun.done ? resolve(window.tarnwickRun) :
      Date.now() > until ? resolve(null) : setTimeout(look, 50);
    look();
  })`;
}

module.exports = { start, runEnded };
