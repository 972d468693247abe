// The page's input for the program: keys by position while the canvas has focus (the desktop
// window's scan code table, repeats as repeated make codes, every key released when focus goes),
// the pointer where the visitor points (no capture), the wheel as short presses of Up and Down,
// touch (a tap is a click where it lands, a vertical swipe in the reader a held Up or Down while
// the finger moves, a long press or a two-finger tap the right button) and the touch keys. All of
// it reaches the program through the browser host's tarnwickKey and tarnwickPointer.
"use strict";

function tarnwickInput(parts) {
  const screen = parts.screen, text = parts.text, sound = parts.sound, acted = parts.acted;
  const hostAction = parts.hostAction;
  const PageWidth = 640, PageHeight = 480;
  // A press is held at least this long, so that the program's next look sees it (the menu and the
  // list look every three 18.2 Hz ticks); a wheel step is one such press with a gap after it.
  const ShortPress = 120, WheelGap = 40, WheelLimit = 8, WheelPixels = 100;
  const TapSlop = 10, LongPress = 550, SwipeRest = 120;
  const canvas = screen.canvas, frame = screen.frame;
  const held = new Map();  // key code -> who holds it ("keyboard", "touch", "wheel", "swipe")
  const heldByHost = new Set();
  let buttons = 0, pointerX = PageWidth / 2, pointerY = PageHeight / 2, stopped = false;

  // --- to the program, while it runs ---
  function sendKey(code, released) {
    const key = ScanCodes[code];
    if (key && !stopped) Module._tarnwickKey(key[0], key[1] ? 1 : 0, released ? 1 : 0);
  }
  function press(code, by) {
    if (held.has(code)) return;
    held.set(code, by);
    sendKey(code, false);
  }
  function release(code) {
    if (!held.has(code)) return;
    held.delete(code);
    sendKey(code, true);
  }
  function sendPointer() {
    if (!stopped) Module._tarnwickPointer(Math.round(pointerX), Math.round(pointerY), buttons);
  }
  function pointTo(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    pointerX = Math.min(PageWidth - 1, Math.max(0, (clientX - box.left) * PageWidth / box.width));
    pointerY = Math.min(PageHeight - 1, Math.max(0, (clientY - box.top) * PageHeight / box.height));
  }
  function setButtons(value) {
    buttons = value;
    sendPointer();
  }
  // A click (bit 1 the left button, 2 the right) held long enough to be seen. After a touch the
  // pointer goes where the program parks it after a key (a finger, unlike a mouse, is not left
  // resting on a zone that keeps acting: the list's and the reader's edges).
  function click(bit, thenPark) {
    setButtons(buttons | bit);
    setTimeout(() => {
      if (thenPark) park();
      setButtons(buttons & ~bit);
    }, ShortPress);
  }
  function park() {
    const menu = text.screen() === "menu";
    pointerX = menu ? 0 : PageWidth / 2;
    pointerY = menu ? 0 : 270;
  }
  function releaseEverything() {
    for (const code of Array.from(held.keys())) release(code);
    heldByHost.clear();
    wheelQueue = 0;
    if (buttons) setButtons(0);
  }
  // The program has ended: what is held is let go, and nothing more is sent.
  function stop() {
    releaseEverything();
    stopped = true;
  }

  // --- the keyboard, while the canvas has focus ---
  function hostKey(event) {
    if (event.code === "F11" || ((event.code === "Enter" || event.code === "NumpadEnter") && event.altKey))
      return "fullscreen";
    if (event.code === "F12") return "screenshot";
    if (event.code === "KeyM" && !event.ctrlKey && !event.altKey && !event.metaKey) return "mute";
    return null;
  }
  function keyDown(event) {
    acted();
    const code = event.code;
    if (code === "Tab" || event.metaKey) return;  // the browser's: focus moves on
    if (heldByHost.has(code)) { event.preventDefault(); return; }
    if (!held.has(code) && !event.repeat) {
      const action = hostKey(event);
      if (action) {
        event.preventDefault();
        heldByHost.add(code);
        hostAction(action);
        return;
      }
    }
    if (!ScanCodes[code]) return;
    event.preventDefault();
    if (held.has(code)) sendKey(code, false);  // a repeat: one more make code, as the typematic sends it
    else press(code, "keyboard");
  }
  function keyUp(event) {
    if (held.get(event.code) === "keyboard") { release(event.code); event.preventDefault(); }
    heldByHost.delete(event.code);
  }
  canvas.addEventListener("keydown", keyDown);
  canvas.addEventListener("keyup", keyUp);
  canvas.addEventListener("blur", releaseEverything);
  window.addEventListener("blur", releaseEverything);
  document.addEventListener("visibilitychange", () => { if (document.hidden) releaseEverything(); });

  // --- the mouse: over the frame the viewer's pointer is the real one ---
  const buttonBit = (button) => (button === 0 ? 1 : button === 2 ? 2 : 0);
  frame.addEventListener("contextmenu", (event) => event.preventDefault());
  frame.addEventListener("pointermove", (event) => {
    if (event.pointerType !== "mouse" && event.pointerType !== "pen") return;
    pointTo(event.clientX, event.clientY);
    sendPointer();
  });
  frame.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "mouse" && event.pointerType !== "pen") return;
    acted();
    canvas.focus({ preventScroll: true });
    pointTo(event.clientX, event.clientY);
    setButtons(buttons | buttonBit(event.button));
  });
  // A press on the text layer (to select the band's text) is a press on the frame too: the canvas
  // keeps the keys, the selection stays.
  frame.addEventListener("pointerup", () => canvas.focus({ preventScroll: true }));
  window.addEventListener("pointerup", (event) => {
    if (event.pointerType !== "mouse" && event.pointerType !== "pen") return;
    if (buttons & buttonBit(event.button)) setButtons(buttons & ~buttonBit(event.button));
  });

  // The wheel: each step one short press of Up or Down, queued (a few at the most).
  let wheelQueue = 0, wheelBusy = false, wheelPixels = 0;
  frame.addEventListener("wheel", (event) => {
    event.preventDefault();
    acted();
    wheelPixels += event.deltaMode === 0 ? event.deltaY : event.deltaY * WheelPixels / 3;
    const steps = Math.trunc(wheelPixels / WheelPixels) || (Math.abs(wheelPixels) >= 1 && event.deltaMode !== 0
      ? Math.sign(wheelPixels) : 0);
    if (!steps) return;
    wheelPixels -= steps * WheelPixels;
    if (Math.sign(steps) !== Math.sign(wheelQueue)) wheelQueue = 0;
    wheelQueue = Math.max(-WheelLimit, Math.min(WheelLimit, wheelQueue + steps));
    nextWheelStep();
  }, { passive: false });
  function nextWheelStep() {
    if (wheelBusy || !wheelQueue) return;
    const code = wheelQueue > 0 ? "ArrowDown" : "ArrowUp";
    wheelQueue -= Math.sign(wheelQueue);
    if (held.has(code)) return;  // the key itself is down: it already scrolls
    wheelBusy = true;
    press(code, "wheel");
    setTimeout(() => {
      if (held.get(code) === "wheel") release(code);
      setTimeout(() => { wheelBusy = false; nextWheelStep(); }, WheelGap);
    }, ShortPress);
  }

  // --- touch on the frame ---
  let touch = null;
  function endSwipe() {
    if (!touch || !touch.swipeKey) return;
    if (held.get(touch.swipeKey) === "swipe") release(touch.swipeKey);
    touch.swipeKey = null;
  }
  frame.addEventListener("touchstart", (event) => {
    event.preventDefault();
    acted();
    canvas.focus({ preventScroll: true });
    if (event.touches.length >= 2) {
      if (touch) { clearTimeout(touch.longTimer); endSwipe(); touch.twoFingers = true; touch.done = true; }
      return;
    }
    const t = event.changedTouches[0];
    touch = { x: t.clientX, y: t.clientY, startX: t.clientX, startY: t.clientY, moved: false, done: false,
              twoFingers: false, swipeKey: null, restTimer: 0 };
    touch.longTimer = setTimeout(() => {  // held still: the right button
      if (!touch || touch.moved) return;
      touch.done = true;
      pointTo(touch.x, touch.y);
      click(2, true);
    }, LongPress);
  }, { passive: false });
  frame.addEventListener("touchmove", (event) => {
    event.preventDefault();
    if (!touch || touch.done) return;
    const t = event.changedTouches[0];
    const dy = t.clientY - touch.y;
    if (!touch.moved && Math.hypot(t.clientX - touch.startX, t.clientY - touch.startY) < TapSlop) return;
    touch.moved = true;
    clearTimeout(touch.longTimer);
    if (text.screen() === "reader" && Math.abs(t.clientY - touch.startY) >= Math.abs(t.clientX - touch.startX)) {
      // The text follows the finger: up shows what comes below.
      if (dy !== 0) {
        const key = dy < 0 ? "ArrowDown" : "ArrowUp";
        if (touch.swipeKey !== key) { endSwipe(); if (!held.has(key)) { touch.swipeKey = key; press(key, "swipe"); } }
        clearTimeout(touch.restTimer);
        touch.restTimer = setTimeout(endSwipe, SwipeRest);
      }
    } else {
      pointTo(t.clientX, t.clientY);  // elsewhere a drag moves the pointer to the finger
      sendPointer();
    }
    touch.x = t.clientX;
    touch.y = t.clientY;
  }, { passive: false });
  function touchEnd(event) {
    event.preventDefault();
    if (!touch) return;
    if (event.touches.length > 0) return;  // the last finger ends it
    clearTimeout(touch.longTimer);
    clearTimeout(touch.restTimer);
    endSwipe();
    if (touch.twoFingers) click(2, true);
    else if (!touch.moved && !touch.done) { pointTo(touch.x, touch.y); click(1, true); }
    else if (!touch.done) { park(); sendPointer(); }
    touch = null;
  }
  frame.addEventListener("touchend", touchEnd, { passive: false });
  frame.addEventListener("touchcancel", touchEnd, { passive: false });

  // --- the touch keys: each a key of the program's, or the page's own ---
  const keys = document.getElementById("keys");
  const TouchKeys = [
    ["Escape", "Esc", "Esc: back"], ["Enter", "Enter", "Enter"], ["ArrowUp", "\u25B2", "Up"],
    ["ArrowDown", "\u25BC", "Down"], ["PageUp", "Pg\u25B2", "Page Up"], ["PageDown", "Pg\u25BC", "Page Down"],
    ["KeyS", "S", "S: options"], ["F2", "F2", "F2: save the article"],
  ];
  function touchKey(code, label, name) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.setAttribute("aria-label", name);
    button.dataset.key = code;
    let since = 0;
    const down = (event) => {
      event.preventDefault();
      acted();
      button.setPointerCapture(event.pointerId);  // held while the finger slides off it
      since = performance.now();
      button.classList.add("held");
      press(code, "touch");
    };
    const up = () => {
      if (held.get(code) !== "touch") return;
      button.classList.remove("held");
      setTimeout(() => { if (held.get(code) === "touch") release(code); },
                 Math.max(0, ShortPress - (performance.now() - since)));
    };
    button.addEventListener("pointerdown", down);
    button.addEventListener("pointerup", up);
    button.addEventListener("pointercancel", up);
    button.addEventListener("contextmenu", (event) => event.preventDefault());
    // From the keyboard (Enter or Space on the focused key) it is one short press.
    button.addEventListener("click", (event) => {
      if (event.detail !== 0) return;
      acted();
      press(code, "touch");
      setTimeout(() => release(code), ShortPress);
    });
    return button;
  }
  function pageKey(label, name, action) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.setAttribute("aria-label", name);
    button.addEventListener("click", () => { acted(); action(); });
    return button;
  }
  function offerTouchKeys(fullscreen) {
    TouchKeys.forEach((key) => keys.appendChild(touchKey(key[0], key[1], key[2])));
    if (fullscreen) keys.appendChild(pageKey("Full screen", "Full screen", () => hostAction("fullscreen")));
    if (sound.available()) {
      const soundKey = pageKey("\u266A", "Sound", () => sound.toggleMute());
      const labelled = () => {
        const on = sound.available() && !sound.state().muted;
        soundKey.setAttribute("aria-pressed", String(on));
        soundKey.textContent = on ? "\u266A on" : "\u266A off";
        if (!sound.available()) soundKey.remove();
      };
      sound.onChange(labelled);
      labelled();
      keys.appendChild(soundKey);
    }
    keys.hidden = false;
    screen.place();
  }

  // Set-1 make codes by key position (KeyboardEvent.code), with the E0h prefix for the grey keys:
  // the table of the desktop window's keys.
  const ScanCodes = {
    Escape: [0x01], Digit1: [0x02], Digit2: [0x03], Digit3: [0x04], Digit4: [0x05], Digit5: [0x06], Digit6: [0x07],
    Digit7: [0x08], Digit8: [0x09], Digit9: [0x0A], Digit0: [0x0B], Minus: [0x0C], Equal: [0x0D], Backspace: [0x0E],
    KeyQ: [0x10], KeyW: [0x11], KeyE: [0x12], KeyR: [0x13], KeyT: [0x14], KeyY: [0x15], KeyU: [0x16],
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

  const state = () => ({ held: held.size, pointer: [Math.round(pointerX), Math.round(pointerY)], buttons });
  return { stop, offerTouchKeys, state };
}
