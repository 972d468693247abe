// The page's sound: the edition's rendition of the module (music.ogg), playing while the program has
// the module playing, the visitor has let the page make sound and the page is shown (a hidden or
// frozen page rests with the program, so on its return the two go on together). Mute and volume
// are kept from one visit to the next; the controls always say what is really heard.
"use strict";

function tarnwickSound(hasMusic, said) {
  const Stored = "tarnwick.sound";
  const control = document.getElementById("sound"), mute = document.getElementById("mute");
  const volume = document.getElementById("volume");
  const music = hasMusic ? new Audio() : null;
  let wanted = false, allowed = false, missing = !hasMusic, listeners = [];
  let replaying = false, startedAt = 0;  // a moment replayed: silent; the module's start, in machine seconds

  function remembered() {
    try { return JSON.parse(localStorage.getItem(Stored)) || {}; } catch (e) { return {}; }
  }
  function remember() {
    try { localStorage.setItem(Stored, JSON.stringify({ muted: music.muted, volume: Number(volume.value) })); }
    catch (e) { /* a page without storage forgets */ }
  }
  const shown = () => !document.hidden && !frozen;
  let frozen = false;

  let starting = false;  // a play() under way
  function apply() {
    if (!music || missing) return;
    const play = wanted && allowed && shown() && !replaying;
    if (play && music.paused && !starting) {
      starting = true;
      music.play().catch(() => {}).then(() => { starting = false; });
    }
    if (!play && !music.paused) music.pause();
  }
  const playing = () => !!music && !missing && !music.paused;
  function label() {
    if (!music || missing) return;
    const text = music.muted ? "Sound off" : playing() ? "Sound on" : !wanted ? "Sound on (no music now)"
                                                                        : allowed ? "Sound paused" : "Sound waits for a key or tap";
    mute.textContent = "\u266A " + text;
    mute.setAttribute("aria-pressed", String(!music.muted));
    listeners.forEach((listener) => listener());
  }
  function toggleMute() {
    if (!music || missing) return;
    music.muted = !music.muted;
    remember();
    label();
  }
  function setVolume() {
    music.volume = Number(volume.value) / 100;
    remember();
  }

  if (music) {
    const kept = remembered();
    music.muted = !!kept.muted;
    if (typeof kept.volume === "number" && kept.volume >= 0 && kept.volume <= 100) volume.value = String(kept.volume);
    music.volume = Number(volume.value) / 100;
    music.loop = true;
    music.preload = "auto";
    music.addEventListener("error", () => {
      missing = true;
      control.hidden = true;
      said("no music in this edition");
      listeners.forEach((listener) => listener());
    });
    for (const event of ["play", "playing", "pause", "volumechange", "ended"]) music.addEventListener(event, label);
    music.src = "music.ogg";
    control.hidden = false;
    volume.addEventListener("input", setVolume);
    mute.addEventListener("click", toggleMute);
    const lifecycle = () => { apply(); label(); };
    document.addEventListener("visibilitychange", () => { if (!document.hidden) frozen = false; lifecycle(); });
    document.addEventListener("freeze", () => { frozen = true; lifecycle(); });
    document.addEventListener("resume", () => { frozen = false; lifecycle(); });
    window.addEventListener("pagehide", () => { frozen = true; lifecycle(); });
    window.addEventListener("pageshow", () => { frozen = false; lifecycle(); });
    label();
  }

  // The rendition at the place in its loop where the module is at machine time `seconds`.
  function seek(seconds) {
    if (!music || missing) return;
    const place = () => { music.currentTime = (seconds - startedAt) % music.duration; };
    if (music.duration > 0) place();
    else music.addEventListener("loadedmetadata", place, { once: true });
  }
  // The program's module started (from its beginning, at machine time `seconds`) or stopped.
  function moduleState(isPlaying, seconds) {
    if (isPlaying) {
      startedAt = seconds || 0;
      if (!replaying) seek(startedAt);
    }
    wanted = !!isPlaying;
    apply();
    label();
  }
  // While a moment is replayed the music waits; at its end it goes on where the module is then.
  function replayingMoment(isReplaying, seconds) {
    replaying = isReplaying;
    if (!replaying && wanted) seek(seconds);
    apply();
    label();
  }
  // The program has taken a frame: the page runs (a browser that froze it may tell nothing of its
  // return), so music it paused comes back.
  function frameTaken() {
    frozen = false;
    apply();
  }
  // Any act of the visitor's lets the page make sound, and brings back music a browser paused.
  function visitorActed() {
    allowed = true;
    frozen = false;  // a page the visitor acts on runs
    apply();
    label();
  }
  const state = () => ({ musicWanted: wanted, musicPlaying: playing(), musicMissing: !!music && missing,
                         muted: !!music && music.muted, volume: music ? Number(volume.value) : null,
                         soundLabel: music && !missing ? mute.textContent : null,
                         musicTime: music ? music.currentTime : null });
  return { moduleState, replaying: replayingMoment, visitorActed, frameTaken, toggleMute, state,
           available: () => !!music && !missing, onChange: (listener) => listeners.push(listener) };
}
