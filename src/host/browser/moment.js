// The page's side of moments (put before viewer_page.js in viewer.js): the address viewer.html#moment=
// holds the program's input so far (the record of input/moment_record.h, deflated, URL-safe base64),
// kept up to date without new history entries while the viewer runs; opened, it is replayed first,
// with a progress line, and the viewer goes on from there. "Link to this moment" copies the address.
// #moment=...&hold stops the clock once the moment is reached (for screenshots and tests).
"use strict";

Module.tarnwickMoment = (function () {
  const MaxLinkChars = 512 * 1024, MaxRecordBytes = 4 << 20, UpdateMilliseconds = 500;
  const hash = new URLSearchParams(location.hash.slice(1));
  const given = hash.get("moment");
  let say = () => {}, problem = null, record = null, lastLink = null, tooLong = false, live = false;
  let hold = hash.has("hold");

  const base64Url = (bytes) => tarnwickBytes.base64Of(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  function bytesOfBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    return tarnwickBytes.bytesOfBase64(text.replace(/-/g, "+").replace(/_/g, "/") + "===".slice((text.length + 3) % 4));
  }

  // The given moment's record, or the one line that says why there is none.
  async function read() {
    if (given === null) return;
    const fail = (why) => { problem = "This moment link is " + why + "; the viewer starts at the menu."; };
    if (given.length > MaxLinkChars) return fail("longer than a moment may be (" + MaxLinkChars + " characters)");
    const packed = bytesOfBase64Url(given);
    if (!packed) return fail("damaged (not URL-safe base64)");
    try {
      record = await tarnwickBytes.through(packed, new DecompressionStream("deflate-raw"), MaxRecordBytes);
      if (!record) fail("longer than a moment may be (" + (MaxRecordBytes >> 20) + " MiB unpacked)");
    } catch (e) {
      fail("damaged (its compressed data is broken)");
    }
  }
  const ready = read();

  // Just before the program starts: the archive's digest for the record, and the moment given
  // (its arguments returned, or null for a plain start).
  function begin(issue, sayLine) {
    say = sayLine;
    const digest = new TextEncoder().encode((issue.archiveSha256 || "") + "\0");
    let at = Module._tarnwickMomentBuffer(digest.length);
    HEAPU8.set(digest, at);
    Module._tarnwickArchiveDigest(at);
    if (problem) say(problem);
    if (!record) return null;
    at = Module._tarnwickMomentBuffer(record.length);
    HEAPU8.set(record, at);
    const refused = UTF8ToString(Module._tarnwickMomentOpen());
    if (refused) {
      problem = refused + "; the viewer starts at the menu.";
      say(problem);
      return null;
    }
    say("Restoring the moment...");
    return UTF8ToString(Module._tarnwickMomentArguments()).split(" ").filter((a) => a);
  }

  function progress(frame, last) {
    say("Restoring the moment: " + (last > 0 ? Math.floor((100 * frame) / last) : 100) + "%");
  }

  // The address, as the record stands now.
  async function update() {
    if (!live) return location.href;
    const size = Module._tarnwickMomentRecord();
    const bytes = HEAPU8.slice(Module._tarnwickMomentBytes(), Module._tarnwickMomentBytes() + size);
    const link = size > 0 ? base64Url(await tarnwickBytes.through(bytes, new CompressionStream("deflate-raw"))) : "";
    if (size === 0 || link.length > MaxLinkChars) {
      if (!tooLong) say("This session is now too long for a moment link; the address keeps its last moment.");
      tooLong = true;
      return location.href;
    }
    if (link !== lastLink) {
      lastLink = link;
      history.replaceState(history.state, "", "#moment=" + link);
    }
    return location.href;
  }
  let updating = null;
  function keepAddress() {
    if (!updating) updating = update().finally(() => { updating = null; });
    return updating;
  }

  // The replay is over: the page's own input from here on, and the address kept.
  function started() {
    live = true;
    if (problem === null && record) say(hold ? "The moment is restored (held)." : "The moment is restored.");
    setTimeout(keepAddress, 0);  // not from inside the program's call
    setInterval(keepAddress, UpdateMilliseconds);
    const button = document.getElementById("moment-link");
    if (button) button.hidden = false;
  }
  async function copyLink() {
    const address = await keepAddress();
    try {
      await navigator.clipboard.writeText(address);
      say("The link to this moment is copied.");
    } catch (e) {
      window.prompt("The link to this moment:", address);
    }
  }
  const button = document.getElementById("moment-link");
  if (button) button.addEventListener("click", copyLink);

  // Holding: the clock stands still (the program waits for the page's next frame with no time passed).
  const held = () => hold;
  function setHold(value) { hold = !!value; }

  return { ready, begin, progress, started, keepAddress, held, setHold };
})();
