// The browser host's page side (put, after viewer_bytes.js, viewer_screen.js, viewer_sound.js,
// viewer_text.js, viewer_input.js and moment.js, before the program's own JavaScript in viewer.js):
// the files the program finds, its start and its end, what the page says, the downloads, and the
// deterministic mode's record (window.tarnwickRun). The parts it puts together: the screen (frame,
// bar, touch keys' place), the sound, the screen as text and the input.
//
// viewer.html#script=TEXT runs TEXT (URL-encoded, the headless host's script language) on the
// virtual clock as fast as it goes; a script too long for an address is set as the string
// window.tarnwickScript before viewer.js loads, and takes the place of #script=. The run's end is
// window.tarnwickRun: its status, stdout, stderr, captures and files, or its failure.
// viewer.html#args=/ns gives the program its arguments. #moment= (moment.js) starts at a moment.
"use strict";

Module.tarnwickPage = (function () {
  const Refresh = 1000 / 60, LongGap = 100, PageWidth = 640, PageHeight = 480;
  const ArchiveName = "tkm02.dat", ModuleName = "tk_theme.xm", Folder = "/issue", ProgramPrefix = /^tarnwick: /;

  const hash = new URLSearchParams(location.hash.slice(1));
  const script = typeof window.tarnwickScript === "string" ? window.tarnwickScript : hash.get("script");
  let args = (hash.get("args") || "").split(" ").filter((a) => a);
  const moment = Module.tarnwickMoment;
  const issue = window.tarnwickIssue || null;
  const live = script === null;
  const touchScreen = navigator.maxTouchPoints > 0 || window.matchMedia("(pointer: coarse)").matches;
  const canFullscreen = !!(document.fullscreenEnabled && document.documentElement.requestFullscreen);
  const status = document.getElementById("status");

  const screen = tarnwickScreen(touchScreen && live);
  const text = tarnwickText();
  const sound = tarnwickSound(live && !!issue && issue.music, noMusic);
  let helpShown = false;
  const input = tarnwickInput({ screen, text, sound, acted, hostAction });

  // --- what the page says ---
  let note = "";
  function say(line) { status.textContent = line; }
  // Said with the help, or alone once the help has gone.
  function noMusic(line) {
    note = line;
    say(helpShown ? helpText + " " + note[0].toUpperCase() + note.slice(1) + "." : note);
  }
  function help() {
    if (touchScreen) {
      return "Tap to click, swipe the text to scroll, long press or two fingers to go back; the keys beside the frame" +
        " are the viewer's." + (canFullscreen ? "" : " For full screen, add this page to the home screen" +
        " (the browser's menu: Add to Home Screen).");
    }
    return "Keys: arrows, Enter, Esc, Page Up/Down, S options, F2 saves the article, F11 full screen, F12 screenshot" +
      (sound.available() ? ", M sound" : "") + ". Tab leaves the viewer.";
  }
  // The visitor has done something: sound may start, and the help has done its work.
  function acted() {
    sound.visitorActed();
    if (!helpShown) return;
    if (status.textContent.startsWith(helpText)) say("");
    helpShown = false;
    screen.holdBar(false);
  }
  let helpText = "";

  // --- the program's files and output ---
  const stdout = [], stderr = [], programLines = [];
  let archive = null, runtimeReady = false, momentReady = false, started = false, endedAlready = false;
  let replaying = false;  // a moment's input replayed: nothing shown but its progress
  let ranLive = false;    // the program has run: not only answered --help or --version
  const stderrText = () => stderr.map((line) => line + "\n").join("");

  // The archive comes zlib-compressed inside the page: a page from file:// may read no file.
  const inflate = (bytes) => tarnwickBytes.through(bytes, new DecompressionStream("deflate"));

  // The program's lines, from both its outputs, in the order written: its last ones say how it ended.
  const lineOf = { 1: [], 2: [] };
  function outputByte(stream, byte) {
    if (byte === null || byte === undefined) return;
    if (stream === 1) stdout.push(byte);
    const pending = lineOf[stream];
    if (byte !== 10) { pending.push(byte); return; }
    const written = new TextDecoder().decode(new Uint8Array(pending)), line = written.replace(ProgramPrefix, "");
    pending.length = 0;
    programLines.push(line);
    if (programLines.length > 50) programLines.shift();
    if (stream === 2) {
      stderr.push(written);
      console.log("tarnwick: " + line);
      if (live && !replaying) programSaid(line);  // a replayed F2 downloads nothing again
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.init(null, (byte) => outputByte(1, byte), (byte) => outputByte(2, byte));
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
  Module.onRuntimeInitialized = () => {
    clearTimeout(window.tarnwickLoadCheck);
    runtimeReady = true;
    start();
  };
  Module.onExit = (code) => ended(code);
  // A program that fails (a trap, an abort) ends the run too, so that nobody waits for it.
  function failed(what) {
    if (what instanceof ExitStatus || (what && what.name === "ExitStatus") || endedAlready) return;
    endedAlready = true;
    clearTimeout(window.tarnwickLoadCheck);
    console.log("the viewer failed: " + what);
    input.stop();
    sound.moduleState(false);
    screen.running(false);
    window.tarnwickRun = { done: true, status: null, error: String(what), stdout: "", stderr: stderrText(), captures: [],
                           files: [] };
    window.tarnwickNotice(true, "The viewer failed.", programLines.concat([String(what)]).slice(-8).join("\n"));
  }
  Module.onAbort = failed;
  window.addEventListener("error", (event) => failed(event.error || event.message));
  window.addEventListener("unhandledrejection", (event) => {
    if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();  // the program's end
    else failed(event.reason);
  });

  // A script's run that cannot start ends in tarnwickRun too, so that nobody waits for it.
  const cannotRun = (why) => {
    if (!live) window.tarnwickRun = { done: true, status: null, error: why, stdout: "", stderr: "", captures: [], files: [] };
  };
  if (!issue) {
    clearTimeout(window.tarnwickLoadCheck);
    endedAlready = true;
    cannotRun("this page holds no issue");
    window.tarnwickNotice(true, "This page holds no issue.", "viewer-issue.js, the issue for the viewer, is missing.");
  } else {
    inflate(tarnwickBytes.bytesOfBase64(issue.archive || "")).then((bytes) => { archive = bytes; start(); }, (error) => {
      console.log("no issue: " + error);
      clearTimeout(window.tarnwickLoadCheck);
      endedAlready = true;
      cannotRun("the issue in this page is damaged");
      window.tarnwickNotice(true, "The issue in this page is damaged.",
        "viewer-issue.js holds no issue the viewer can read.");
    });
  }
  moment.ready.then(() => { momentReady = true; start(); });

  function start() {
    if (!runtimeReady || !archive || !momentReady || started || endedAlready) return;
    started = true;
    FS.mkdir(Folder);
    FS.writeFile(Folder + "/" + ArchiveName, archive);
    if (issue.module) FS.writeFile(Folder + "/" + ModuleName, tarnwickBytes.bytesOfBase64(issue.module));
    FS.chdir(Folder);
    if (!live) {
      say("Running the script...");
    } else {
      helpText = help();
      helpShown = true;
      if (note) noMusic(note);
      else say(helpText);
      document.getElementById("fullscreen").hidden = !canFullscreen;
      document.getElementById("fullscreen").addEventListener("click", () => hostAction("fullscreen"));
      if (touchScreen) input.offerTouchKeys(canFullscreen);
      screen.holdBar(true);
      screen.running(true);
      screen.canvas.focus({ preventScroll: true });
      const momentArgs = moment.begin(issue, say);
      if (momentArgs) { args = momentArgs; replaying = true; sound.replaying(true); }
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
    if (endedAlready) return;
    endedAlready = true;
    input.stop();
    sound.moduleState(false);
    screen.running(false);
    const output = String.fromCharCode.apply(null, stdout);
    if (live) {
      window.tarnwickRun = { done: true, status: code, stdout: output, stderr: stderrText(), captures: [], files: [] };
      // What the program printed without running (--help, --version) is shown as it printed it.
      if (code === 0) window.tarnwickNotice(false, "The viewer has ended.", ranLive ? "" : output);
      else window.tarnwickNotice(true, "The viewer stopped with a failure (status " + code + ").",
                                 programLines.filter((line) => line.trim()).slice(-4).join("\n"));
      return;
    }
    const captures = [], captured = new Set();
    for (const c of scriptCaptures()) {
      captured.add(c.name);
      let png = null;
      try { png = "data:image/png;base64," + tarnwickBytes.base64Of(FS.readFile(c.name)); } catch (e) {}
      captures.push({ frame: c.frame, name: c.name, png });
    }
    const files = [];
    for (const name of FS.readdir(".")) {
      if (name === "." || name === ".." || name === ArchiveName || name === ModuleName || captured.has(name)) continue;
      if (FS.isFile(FS.stat(name).mode)) files.push({ name, base64: tarnwickBytes.base64Of(FS.readFile(name)) });
    }
    window.tarnwickRun = { done: true, status: code, stdout: output, stderr: stderrText(), captures, files };
    say("The script has run (status " + code + ").");
  }

  // --- the screen, at the browser host's call ---
  // The screens in the order presented (each change once), for the page's tests.
  const presented = [];
  let introShown = 0;  // the intro's frames shown, its progress lines advancing
  function show(rgba) {
    const shownScreen = text.screen();
    if (presented[presented.length - 1] !== shownScreen && presented.length < 100) presented.push(shownScreen);
    if (shownScreen === "intro") ++introShown;
    screen.show(() => new Uint8ClampedArray(HEAPU8.buffer, rgba, PageWidth * PageHeight * 4));
  }
  // The card's retraces the page's animation frames gave the program, and those it missed (a frame
  // that came a refresh or more late), for the benchmark.
  const retraces = { taken: 0, missed: 0 };
  let lastFrame = null;
  function nextFrame() {
    return new Promise((resolve) => requestAnimationFrame((now) => {
      const gap = lastFrame === null ? Refresh : now - lastFrame;
      lastFrame = now;
      retraces.taken += 1;
      if (gap <= LongGap) retraces.missed += Math.max(0, Math.round(gap / Refresh) - 1);
      sound.frameTaken();
      resolve(moment.held() ? 0 : gap > LongGap ? Refresh : gap);
    }));
  }

  // --- the page's own keys and controls ---
  function toggleFullscreen() {
    if (!canFullscreen) return;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  function hostAction(action) {
    if (action === "fullscreen") toggleFullscreen();
    if (action === "screenshot") screenshot();
    if (action === "mute") sound.toggleMute();
  }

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
  // The program's own line for each F2 press names the file it wrote into its folder.
  function programSaid(line) {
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
    screen.snapshot().toBlob((blob) => { download(blob, name); say("screenshot " + name); }, "image/png");
  }

  // --- moments (moment.js) ---
  // The program runs in real time from here (after a replayed moment, or from its start): the music
  // at the module's place at machine time `seconds`, the page's input, the address kept.
  function liveFrom(seconds) {
    ranLive = true;
    if (replaying) {
      replaying = false;
      sound.replaying(false, seconds);
    }
    moment.started();
  }

  // What the page is doing, for its tests.
  const state = () => Object.assign({}, screen.state(), input.state(), sound.state(), text.state(), { touchScreen,
    presented: presented.slice(), introShown, ended: endedAlready, retraces: Object.assign({}, retraces), replaying,
    viewer: runtimeReady && started && !endedAlready ? JSON.parse(UTF8ToString(Module._tarnwickViewerState())) : null,
    scale: screen.state().width * (window.devicePixelRatio || 1) / PageWidth });
  return { show, nextFrame, moduleState: sound.moduleState, screenText: text.screenText, state,
           replayProgress: moment.progress, live: liveFrom, hold: moment.setHold, link: moment.keepAddress,
           frame: () => screen.snapshot().toDataURL("image/png") };
})();
