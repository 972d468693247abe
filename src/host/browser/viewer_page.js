// The browser host's page side (put before the program's own JavaScript in viewer.js): the files
// the program finds, the canvas it is shown in, the keys, pointer and touch it is given, the
// music, the downloads, and the deterministic mode's record (window.tarnwickRun).
//
// viewer.html#script=TEXT runs TEXT (URL-encoded, the headless host's script language) on the
// virtual clock as fast as it goes; a script too long for an address is set as the string
// window.tarnwickScript before viewer.js loads, and takes the place of #script=. The run's end is
// window.tarnwickRun: its status, stdout, stderr, captures and files, or its failure. viewer.html#args=/ns
// gives the program its arguments. #moment= (moment.js) starts at a moment.
"use strict";

Module.tarnwickPage = (function () {
  const PageWidth = 640, PageHeight = 480, Refresh = 1000 / 60, LongGap = 100;
  const ArchiveName = "tkm02.dat", ModuleName = "tk_theme.xm", Folder = "/issue";

  const hash = new URLSearchParams(location.hash.slice(1));
  const script = typeof window.tarnwickScript === "string" ? window.tarnwickScript : hash.get("script");
  let args = (hash.get("args") || "").split(" ").filter((a) => a);
  const moment = Module.tarnwickMoment;
  const issue = window.tarnwickIssue || {};
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const status = document.getElementById("status");
  const say = (text) => { if (status) status.textContent = text; };

  // --- the program's files and output ---
  const stdout = [], stderr = [];
  let errorLine = [];
  let archive = null, runtimeReady = false, momentReady = false, started = false, replaying = false;

  function bytesOf(base64) {
    const text = atob(base64), bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function base64Of(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  // The archive comes zlib-compressed inside the page: a page from file:// may read no file.
  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function errorByte(byte) {
    if (byte === null || byte === undefined) return;
    if (byte !== 10) { errorLine.push(byte); return; }
    const line = String.fromCharCode.apply(null, errorLine);
    errorLine = [];
    stderr.push(line);
    console.log("tarnwick: " + line);
    if (script === null && !replaying) programSaid(line);  // a replayed F2 downloads nothing again
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.init(null, (byte) => { if (byte !== null) stdout.push(byte); }, errorByte);
    // The environment is read once, as the runtime starts.
    if (script !== null) {
      try {
        FS.writeFile("/script", script);
        ENV.TARNWICK_SCRIPT = "/script";
      } catch (error) {
        failed("the page cannot take the script: " + error);
      }
    }
  });
  Module.onRuntimeInitialized = () => { runtimeReady = true; start(); };
  Module.onExit = (code) => ended(code);
  // A program that fails (a trap, an abort) ends the run too, so that nobody waits for it.
  function failed(what) {
    if (what instanceof ExitStatus || (what && what.name === "ExitStatus") || window.tarnwickRun) return;
    console.log("tarnwick: the program failed: " + what);
    if (script !== null)
      window.tarnwickRun = { done: true, status: null, error: String(what), stdout: "", stderr: stderr.map((line) => line + "\n").join(""),
                             captures: [], files: [] };
    say("The viewer failed: " + what);
  }
  Module.onAbort = failed;
  window.addEventListener("error", (event) => failed(event.error || event.message));
  window.addEventListener("unhandledrejection", (event) => failed(event.reason));
  inflate(bytesOf(issue.archive || "")).then((bytes) => { archive = bytes; start(); }, (error) => {
    console.log("tarnwick: no issue: " + error);
    failed("this page holds no issue the viewer can read");
    say("This page holds no issue the viewer can read.");
  });
  moment.ready.then(() => { momentReady = true; start(); });

  function start() {
    if (!runtimeReady || !archive || !momentReady || started || window.tarnwickRun) return;
    started = true;
    FS.mkdir(Folder);
    FS.writeFile(Folder + "/" + ArchiveName, archive);
    if (issue.module) FS.writeFile(Folder + "/" + ModuleName, bytesOf(issue.module));
    FS.chdir(Folder);
    if (script !== null) {
      say("Running the script...");
    } else {
      say(issue.music ? "Click or press a key for sound. Esc, Ctrl+F10: pointer back. F11: full screen."
                      : "Esc, Ctrl+F10: pointer back. F11: full screen.");
      const momentArgs = moment.begin(issue, say);
      if (momentArgs) { args = momentArgs; replaying = true; }
      listen();
    }
    try {
      Module.callMain(args);
    } catch (error) {
      failed(error);
    }
  }

  // The captures of a script, by frame, as its lines name them.
  function scriptCaptures() {
    const captures = [];
    for (const line of script.split("\n")) {
      const m = /^\s*at\s+(\d+)\s+capture\s+(.*?)\s*$/.exec(line.split("#")[0]);
      if (m) captures.push({ frame: Number(m[1]), name: m[2] });
    }
    return captures;
  }

  function ended(code) {
    releaseEverything();
    moduleState(false);
    const output = String.fromCharCode.apply(null, stdout);
    if (script === null) {
      // What the program printed (--help, --version) is shown as it printed it.
      if (output) {
        const shown = document.createElement("pre");
        shown.id = "output";
        shown.textContent = output;
        canvas.replaceWith(shown);
      }
      window.tarnwickRun = { done: true, status: code, stdout: output, stderr: stderr.map((line) => line + "\n").join(""), captures: [], files: [] };
      say("The viewer has ended (status " + code + "). Reload the page to start again.");
      return;
    }
    const captures = [], captured = new Set();
    for (const c of scriptCaptures()) {
      captured.add(c.name);
      let png = null;
      try { png = "data:image/png;base64," + base64Of(FS.readFile(c.name)); } catch (e) {}
      captures.push({ frame: c.frame, name: c.name, png });
    }
    const files = [];
    for (const name of FS.readdir(".")) {
      if (name === "." || name === ".." || name === ArchiveName || name === ModuleName || captured.has(name)) continue;
      if (FS.isFile(FS.stat(name).mode)) files.push({ name, base64: base64Of(FS.readFile(name)) });
    }
    window.tarnwickRun = { done: true, status: code, stdout: output, stderr: stderr.map((line) => line + "\n").join(""), captures, files };
    say("The script has run (status " + code + ").");
  }

  // --- the screen ---
  // The program's RGBA page, straight from its memory.
  function show(rgba) {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, PageWidth * PageHeight * 4);
    context.putImageData(new ImageData(pixels, PageWidth, PageHeight), 0, 0);
  }
  // The largest whole multiple of the page in device pixels that the window holds, centred.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const bar = document.getElementById("bar");
    const height = window.innerHeight - (document.fullscreenElement ? 0 : (bar ? bar.offsetHeight : 0));
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / PageWidth, height * ratio / PageHeight)));
    canvas.style.width = PageWidth * scale / ratio + "px";
    canvas.style.height = PageHeight * scale / ratio + "px";
  }
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

  let lastFrame = null;
  function nextFrame() {
    return new Promise((resolve) => requestAnimationFrame((now) => {
      const gap = lastFrame === null ? Refresh : now - lastFrame;
      lastFrame = now;
      resolve(moment.held() ? 0 : gap > LongGap ? Refresh : gap);
    }));
  }

  // --- music: the edition's rendition of the module, while the program has it playing ---
  const music = issue.music && script === null ? new Audio("music.ogg") : null;
  let musicWanted = false, soundAllowed = false, musicStarted = 0;
  if (music) music.loop = true;
  function applyMusic() {
    if (!music) return;
    if (musicWanted && soundAllowed && !replaying && music.paused) music.play().catch(() => {});
    if ((!musicWanted || replaying) && !music.paused) music.pause();
  }
  // The rendition at the place in its loop where the module is at machine time `seconds`.
  function seekMusic(seconds) {
    if (!music) return;
    const place = () => { music.currentTime = (seconds - musicStarted) % music.duration; };
    if (music.duration > 0) place();
    else music.addEventListener("loadedmetadata", place, { once: true });
  }
  function moduleState(playing, seconds) {
    if (playing) { musicStarted = seconds; if (!replaying) seekMusic(seconds); }
    musicWanted = !!playing;
    applyMusic();
  }
  // A replayed moment has reached its retrace: the music and the page's input go on from there.
  function live(seconds) {
    if (replaying) {
      replaying = false;
      if (musicWanted) seekMusic(seconds);
      applyMusic();
    }
    moment.started();
  }
  function replayProgress(frame, last) { moment.progress(frame, last); }
  const volume = document.getElementById("volume"), mute = document.getElementById("mute");
  function setVolume() {
    if (!music) return;
    music.volume = volume ? Number(volume.value) / 100 : 1;
    if (mute) mute.textContent = music.muted ? "\u266A Sound off" : "\u266A Sound on";
  }
  function toggleMute() { if (music) { music.muted = !music.muted; setVolume(); } }
  if (volume) volume.addEventListener("input", setVolume);
  if (mute) mute.addEventListener("click", toggleMute);
  if (!music && volume) volume.parentNode.hidden = true;
  setVolume();
  function allowSound() { if (!soundAllowed) { soundAllowed = true; applyMusic(); } }

  // --- downloads: F2's export, F12's screenshot ---
  function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  // The program's own line for each F2 press names the file it wrote into its folder; the page
  // shows it without the program's name.
  function programSaid(said) {
    const line = said.replace(/^tarnwick: /, "");
    const exported = /^article exported: (.*)$/.exec(line);
    if (exported) {
      try {
        download(new Blob([FS.readFile(exported[1])], { type: "text/plain" }), exported[1]);
        say(line + " (downloaded)");
      } catch (e) { say(line); }
    } else if (/^article not exported: /.test(line)) {
      say(line);
    }
  }
  let screenshots = 0;
  function screenshot() {
    const name = "tarnwick-" + String(++screenshots).padStart(4, "0") + ".png";
    canvas.toBlob((blob) => { download(blob, name); say("screenshot " + name); }, "image/png");
  }

  // --- input: as the desktop window takes it ---
  const held = new Set(), heldByHost = new Set();
  let pointerTaken = false, buttons = 0, pendingX = 0, pendingY = 0;
  function sendKey(code, released) {
    const key = ScanCodes[code];
    if (!key) return;
    if (key[1]) Module._tarnwickKeyboardByte(0xE0);
    Module._tarnwickKeyboardByte(released ? key[0] | 0x80 : key[0]);
  }
  function hostKey(event) {
    if (event.code === "F11" || ((event.code === "Enter" || event.code === "NumpadEnter") && event.altKey))
      return "fullscreen";
    if (event.code === "F12") return "screenshot";
    if (event.code === "F10" && event.ctrlKey) return "release";
    if (event.code === "KeyM" && !event.ctrlKey && !event.altKey) return "mute";
    return null;
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  function keyDown(event) {
    allowSound();
    const code = event.code;
    if (heldByHost.has(code)) { event.preventDefault(); return; }
    if (!held.has(code) && !event.repeat) {
      const action = hostKey(event);
      if (action) {
        event.preventDefault();
        heldByHost.add(code);
        if (action === "fullscreen") toggleFullscreen();
        if (action === "screenshot") screenshot();
        if (action === "release") releasePointer();
        if (action === "mute") toggleMute();
        return;
      }
    }
    if (!ScanCodes[code]) return;
    event.preventDefault();
    held.add(code);
    sendKey(code, false);  // a repeat is one more make code, as the keyboard's typematic sends it
  }
  function keyUp(event) {
    const code = event.code;
    if (held.has(code)) { sendKey(code, true); event.preventDefault(); }
    held.delete(code);
    heldByHost.delete(code);
  }
  function setButtons(value) {
    if (value === buttons) return;
    buttons = value;
    Module._tarnwickMouseButtons(buttons);
  }
  // Page pixels per CSS pixel of motion; the fractions are kept.
  function move(dx, dy) {
    const unit = PageWidth / canvas.getBoundingClientRect().width;
    pendingX += dx * unit;
    pendingY += dy * unit;
    const x = Math.trunc(pendingX), y = Math.trunc(pendingY);
    pendingX -= x;
    pendingY -= y;
    if (x || y) Module._tarnwickMouseMove(x, y);
  }
  function releasePointer() {
    if (document.pointerLockElement) document.exitPointerLock();
    pointerTaken = false;
    setButtons(0);
  }
  function releaseEverything() {
    if (script !== null || !started) return;
    releasePointer();
    for (const code of held) sendKey(code, true);
    held.clear();
    heldByHost.clear();
  }
  const buttonBit = (button) => (button === 0 ? 1 : button === 2 ? 2 : 0);
  function listen() {
    window.addEventListener("keydown", keyDown);
    window.addEventListener("keyup", keyUp);
    window.addEventListener("blur", releaseEverything);
    document.addEventListener("visibilitychange", () => { if (document.hidden) releaseEverything(); });
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());
    // The first click takes the pointer and is not passed on.
    canvas.addEventListener("mousedown", (event) => {
      allowSound();
      if (!pointerTaken) { canvas.requestPointerLock(); return; }
      setButtons(buttons | buttonBit(event.button));
    });
    window.addEventListener("mouseup", (event) => {
      if (pointerTaken) setButtons(buttons & ~buttonBit(event.button));
    });
    document.addEventListener("pointerlockchange", () => {
      pointerTaken = document.pointerLockElement === canvas;
      if (!pointerTaken) setButtons(0);
      say(pointerTaken ? "The pointer is the viewer's: Esc or Ctrl+F10 gives it back." : "");
    });
    document.addEventListener("mousemove", (event) => { if (pointerTaken) move(event.movementX, event.movementY); });
    // Touch: a drag moves the pointer, a tap is a click.
    let touch = null;
    const TapSlop = 8, TapHold = 80;
    canvas.addEventListener("touchstart", (event) => {
      allowSound();
      const t = event.changedTouches[0];
      touch = { x: t.clientX, y: t.clientY, moved: 0 };
      event.preventDefault();
    }, { passive: false });
    canvas.addEventListener("touchmove", (event) => {
      const t = event.changedTouches[0];
      if (!touch) return;
      move(t.clientX - touch.x, t.clientY - touch.y);
      touch.moved += Math.abs(t.clientX - touch.x) + Math.abs(t.clientY - touch.y);
      touch.x = t.clientX;
      touch.y = t.clientY;
      event.preventDefault();
    }, { passive: false });
    canvas.addEventListener("touchend", (event) => {
      if (touch && touch.moved < TapSlop) {
        setButtons(buttons | 1);
        setTimeout(() => setButtons(buttons & ~1), TapHold);  // long enough for the program's next look
      }
      touch = null;
      event.preventDefault();
    }, { passive: false });
  }

  // Set-1 make codes by key position (KeyboardEvent.code), with the E0h prefix for the grey keys:
  // the table of the desktop window's keys.
  const ScanCodes = {
    Escape: [0x01], Digit1: [0x02], Digit2: [0x03], Digit3: [0x04], Digit4: [0x05], Digit5: [0x06], Digit6: [0x07],
    Digit7: [0x08], Digit8: [0x09], Digit9: [0x0A], Digit0: [0x0B], Minus: [0x0C], Equal: [0x0D], Backspace: [0x0E],
    Tab: [0x0F], KeyQ: [0x10], KeyW: [0x11], KeyE: [0x12], KeyR: [0x13], KeyT: [0x14], KeyY: [0x15], KeyU: [0x16],
    KeyI: [0x17], KeyO: [0x18], KeyP: [0x19], BracketLeft: [0x1A], BracketRight: [0x1B], Enter: [0x1C],
    ControlLeft: [0x1D], KeyA: [0x1E], KeyS: [0x1F], KeyD: [0x20], KeyF: [0x21], KeyG: [0x22], KeyH: [0x23],
    KeyJ: [0x24], KeyK: [0x25], KeyL: [0x26], Semicolon: [0x27], Quote: [0x28], Backquote: [0x29], ShiftLeft: [0x2A],
    Backslash: [0x2B], KeyZ: [0x2C], KeyX: [0x2D], KeyC: [0x2E], KeyV: [0x2F], KeyB: [0x30], KeyN: [0x31],
    KeyM: [0x32], Comma: [0x33], Period: [0x34], Slash: [0x35], ShiftRight: [0x36], NumpadMultiply: [0x37],
    AltLeft: [0x38], Space: [0x39], CapsLock: [0x3A], F1: [0x3B], F2: [0x3C], F3: [0x3D], F4: [0x3E], F5: [0x3F],
    F6: [0x40], F7: [0x41], F8: [0x42], F9: [0x43], F10: [0x44], NumLock: [0x45], ScrollLock: [0x46],
    Numpad7: [0x47], Numpad8: [0x48], Numpad9: [0x49], NumpadSubtract: [0x4A], Numpad4: [0x4B], Numpad5: [0x4C],
    Numpad6: [0x4D], NumpadAdd: [0x4E], Numpad1: [0x4F], Numpad2: [0x50], Numpad3: [0x51], Numpad0: [0x52],
    NumpadDecimal: [0x53], IntlBackslash: [0x56], F11: [0x57], F12: [0x58], IntlRo: [0x73], IntlYen: [0x7D],
    NumpadEnter: [0x1C, true], ControlRight: [0x1D, true], NumpadDivide: [0x35, true], AltRight: [0x38, true],
    Home: [0x47, true], ArrowUp: [0x48, true], PageUp: [0x49, true], ArrowLeft: [0x4B, true],
    ArrowRight: [0x4D, true], End: [0x4F, true], ArrowDown: [0x50, true], PageDown: [0x51, true],
    Insert: [0x52, true], Delete: [0x53, true], MetaLeft: [0x5B, true], MetaRight: [0x5C, true],
    ContextMenu: [0x5D, true],
  };

  // What the page is doing, for its tests.
  const state = () => ({ scale: canvas.getBoundingClientRect().width / PageWidth, held: held.size,
                         musicWanted, musicPlaying: !!music && !music.paused, pointerTaken, replaying,
                         musicTime: music ? music.currentTime : null,
                         viewer: runtimeReady && started ? JSON.parse(UTF8ToString(Module._tarnwickViewerState())) : null });
  return { show, nextFrame, moduleState, live, replayProgress, state, hold: moment.setHold, link: moment.keepAddress };
})();
