// The page's screen: the program's frame on the canvas, its size and place, the bar over it and the
// touch keys beside it.
//
// The frame is the largest whole multiple of 640x480 in device pixels that the window holds, unless
// that multiple would leave more than a quarter of what the frame could fill unused, or the screen
// is a touch screen (a phone): then the frame fills the space, aspect kept, sharp: the page drawn
// at the next whole multiple with square pixels and that reduced smoothly to the size. The bar lies
// over the free space above the frame; where there is none it gets out of the way while the program
// runs and comes back on pointer, focus or touch. Touch keys take a strip of their own (below the
// frame upright, beside it sideways), so that they never cover it.
"use strict";

function tarnwickScreen(touchScreen) {
  const PageWidth = 640, PageHeight = 480, Whole = 0.75, KeySize = 44, KeyGap = 8, BarRest = 3000, StatusRoom = 40;
  const frame = document.getElementById("frame"), canvas = document.getElementById("screen");
  const bar = document.getElementById("bar"), keys = document.getElementById("keys");
  const notice = document.getElementById("notice"), text = document.getElementById("text");
  const status = document.getElementById("status");
  const context = canvas.getContext("2d", { alpha: false });
  // The program's page at 1x; copied up to the canvas when the canvas is a larger multiple.
  const page = document.createElement("canvas");
  page.width = PageWidth;
  page.height = PageHeight;
  const pageContext = page.getContext("2d", { alpha: false });
  let multiple = 1, placed = { x: 0, y: 0, width: PageWidth, height: PageHeight, scale: 1, sharpFill: false };
  let framePixels = null, lastRgba = null;

  // `pixels` gives a view of the frame in the program's memory, where it stays until the next one.
  // A view goes dead when that memory grows, so the last frame, drawn again on a resize and taken
  // by the screenshot, is looked at through a new view then (no copy on the way to the canvas).
  function show(pixels) {
    framePixels = pixels;
    lastRgba = null;
    redraw();
  }
  function lastFrame() {
    if (framePixels && (!lastRgba || lastRgba.data.byteLength === 0))
      lastRgba = new ImageData(framePixels(), PageWidth, PageHeight);
    return lastRgba;
  }
  function redraw() {
    if (!lastFrame()) return;
    if (multiple === 1) { context.putImageData(lastRgba, 0, 0); return; }
    pageContext.putImageData(lastRgba, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(page, 0, 0, canvas.width, canvas.height);
  }

  // The touch keys' strip: two rows below the frame when upright, two columns beside it sideways.
  function keyStrip(width, height) {
    if (!touchScreen || keys.hidden) return { below: 0, beside: 0 };
    const strip = 2 * KeySize + 3 * KeyGap;
    return width >= height ? { below: 0, beside: strip } : { below: strip, beside: 0 };
  }

  function place() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    const strip = keyStrip(width, height);
    const roomWidth = Math.max(1, width - strip.beside), roomHeight = Math.max(1, height - strip.below);
    const fill = Math.min(roomWidth * ratio / PageWidth, roomHeight * ratio / PageHeight);
    const whole = Math.floor(fill);
    const sharpFill = whole < 1 || touchScreen ? whole !== fill : whole < Whole * fill;
    const scale = sharpFill ? fill : whole;  // device pixels per page pixel
    // Whole device pixels, never more than the room.
    const deviceWidth = Math.min(Math.floor(PageWidth * scale), Math.floor(roomWidth * ratio));
    const deviceHeight = Math.min(Math.round(deviceWidth * PageHeight / PageWidth), Math.floor(roomHeight * ratio));
    const cssWidth = deviceWidth / ratio, cssHeight = deviceHeight / ratio;
    const groupWidth = cssWidth + strip.beside, groupHeight = cssHeight + strip.below;
    const x = Math.round((width - groupWidth) / 2 * ratio) / ratio;
    const y = Math.round((height - groupHeight) / 2 * ratio) / ratio;
    frame.style.left = x + "px";
    frame.style.top = y + "px";
    frame.style.width = cssWidth + "px";
    frame.style.height = cssHeight + "px";
    text.style.transform = "scale(" + cssWidth / PageWidth + ")";
    const newMultiple = sharpFill ? Math.max(1, Math.ceil(scale)) : 1;
    if (newMultiple !== multiple) {
      multiple = newMultiple;
      canvas.width = PageWidth * multiple;
      canvas.height = PageHeight * multiple;
      redraw();
    }
    canvas.classList.toggle("pixelated", !sharpFill);
    placed = { x, y, width: cssWidth, height: cssHeight, scale, sharpFill };
    placeKeys(strip, x, y, cssWidth, cssHeight);
    Object.assign(notice.style, { left: x + "px", top: y + "px", width: cssWidth + "px", height: cssHeight + "px" });
    placeStatus(height - (y + groupHeight), y + groupHeight);
    barStays = y >= bar.offsetHeight;
    showBar();
  }
  // The page's line below the frame and its keys where there is room (a phone upright), else in
  // the bar.
  function placeStatus(roomBelow, top) {
    const below = roomBelow >= StatusRoom;
    if (below) {
      if (status.parentNode !== document.body) document.body.appendChild(status);
      Object.assign(status.style, { top: top + KeyGap + "px", left: KeyGap + "px", right: KeyGap + "px" });
    } else if (status.parentNode !== bar) {
      bar.appendChild(status);
      Object.assign(status.style, { top: "", left: "", right: "" });
    }
    status.classList.toggle("below", below);
  }
  function placeKeys(strip, x, y, width, height) {
    if (keys.hidden) return;
    const count = keys.children.length;
    if (strip.below) {
      const columns = Math.ceil(count / 2);
      Object.assign(keys.style, { left: x + "px", top: y + height + KeyGap + "px", width: width + "px", height: "auto",
                                  gridTemplateColumns: "repeat(" + columns + ", 1fr)", gridAutoFlow: "row" });
    } else {
      // At the column's foot, clear of the bar above.
      const rows = Math.ceil(count / 2);
      Object.assign(keys.style, { left: x + width + KeyGap + "px", top: Math.max(0, y) + "px", width: "auto",
                                  height: height - KeyGap + "px", gridTemplateColumns: "repeat(2, " + KeySize + "px)",
                                  gridTemplateRows: "repeat(" + rows + ", " + KeySize + "px)", alignContent: "end",
                                  gridAutoFlow: "row" });
    }
  }

  // --- the bar ---
  let barStays = true, programRuns = false, barHeld = false, barTimer = 0;
  function showBar() {
    bar.classList.remove("away");
    clearTimeout(barTimer);
    if (!barStays && programRuns) barTimer = setTimeout(hideBar, BarRest);
  }
  function hideBar() {
    const saying = barHeld && status.parentNode === bar;
    if (barStays || saying || !programRuns || bar.contains(document.activeElement) || bar.matches(":hover")) return;
    bar.classList.add("away");
  }
  function running(runs) {
    programRuns = runs;
    showBar();
  }
  // The bar stays while it says something the visitor needs first (the help, until they act).
  function holdBar(held) {
    barHeld = held;
    showBar();
  }
  document.addEventListener("pointermove", showBar, { passive: true });
  document.addEventListener("touchstart", showBar, { passive: true });
  bar.addEventListener("focusin", showBar);
  bar.addEventListener("focusout", showBar);

  window.addEventListener("resize", place);
  document.addEventListener("fullscreenchange", place);
  window.tarnwickPlaced = place;
  place();

  // The page as the program drew it, at 1x.
  function snapshot() {
    const shot = document.createElement("canvas");
    shot.width = PageWidth;
    shot.height = PageHeight;
    if (lastFrame()) shot.getContext("2d").putImageData(lastRgba, 0, 0);
    return shot;
  }

  const state = () => Object.assign({}, placed, { devicePixelRatio: window.devicePixelRatio || 1,
    canvasWidth: canvas.width, canvasHeight: canvas.height, barAway: bar.classList.contains("away") });
  return { show, place, running, holdBar, snapshot, state, canvas, frame };
}
