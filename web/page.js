// The page around the game: the start screen ("Tap to play"), the tilt sensor's permission, sound
// started by the first tap or key, quiet and paused while hidden, the browser's Back as the game's
// Escape, the full-screen button with the landscape lock, the turn buttons for a device without a
// tilt sensor, the notices of save problems, and the service worker.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
  let started = false;
  let motionSeen = false;

  function notice(text, seconds) {
    const n = $("notice");
    n.textContent = text;
    n.hidden = false;
    clearTimeout(notice.timer);
    if (seconds) notice.timer = setTimeout(() => { n.hidden = true; }, seconds * 1000);
  }

  function audioContext() {
    return (window.Module && Module.SDL2 && Module.SDL2.audioContext) || null;
  }

  // The game's size in CSS pixels: the page's (SDL makes the canvas sharp on high-density screens).
  const w = Math.max(64, Math.floor(window.innerWidth)), h = Math.max(64, Math.floor(window.innerHeight));
  const args = ["--data-dir", "/data", "--content", "/content", "--size", w + "x" + h];
  // "?level=N" starts that level directly, as --level does (for the benchmark and level design).
  const level = new URLSearchParams(location.search).get("level");
  if (level && /^[0-9]{1,2}$/.test(level)) args.push("--level", level);
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => { $("loading").textContent = t || ""; },
    onRuntimeInitialized: () => { $("loading").textContent = ""; },
    qtSaveProblem: (what, err) => {
      notice(what === "read" ? "Saved progress could not be read from this browser's storage."
                             : "Progress could not be saved in this browser's storage: " + (err && err.message || err), 8);
    },
  };

  window.addEventListener("devicemotion", (e) => {
    const a = e.accelerationIncludingGravity;
    if (a && (a.x !== null || a.y !== null)) motionSeen = true;
  });

  function tiltFallback(why) {
    notice(why + " Use the turn buttons, or Q and E.", 8);
    $("turns").hidden = false;
  }

  async function start() {
    if (started) return;
    started = true;
    $("start").hidden = true;
    const ctx = audioContext();
    if (ctx && ctx.state !== "running") ctx.resume();
    canvas.focus();
    // iOS asks before it gives the page the motion sensor, and only from a tap.
    if (typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function") {
      try {
        if ((await DeviceMotionEvent.requestPermission()) !== "granted") {
          tiltFallback("Tilt is not allowed.");
          return;
        }
      } catch (e) {
        tiltFallback("Tilt is not available.");
        return;
      }
    }
    if (coarse) {
      enterFullscreen();
      setTimeout(() => { if (!motionSeen) tiltFallback("This device has no tilt sensor."); }, 1500);
    }
  }

  async function enterFullscreen() {
    try {
      if (!document.fullscreenElement && document.documentElement.requestFullscreen) await document.documentElement.requestFullscreen();
      // The screen must not turn under the game: the level turns, the page stays.
      if (screen.orientation && screen.orientation.lock) await screen.orientation.lock("landscape");
    } catch (e) {
      // Browsers that do not lock: counterRotate keeps the view fixed to the device.
    }
    counterRotate();
  }

  // Where the browser turned the page to portrait, the stage is turned back by a quarter turn so
  // that the game stays in landscape against the device; the tilt is corrected by the same angle.
  function counterRotate() {
    const stage = $("stage");
    const portrait = coarse && window.innerHeight > window.innerWidth;
    Module.qtCounterRotation = portrait ? 90 : 0;
    if (portrait) {
      stage.classList.add("counter-rotated");
      stage.style.width = window.innerHeight + "px";
      stage.style.height = window.innerWidth + "px";
      stage.style.transform = "translateX(" + window.innerWidth + "px) rotate(90deg)";
    } else {
      stage.classList.remove("counter-rotated");
      stage.style.width = stage.style.height = stage.style.transform = "";
    }
  }
  window.addEventListener("resize", counterRotate);
  if (screen.orientation) screen.orientation.addEventListener("change", counterRotate);

  $("play").addEventListener("click", start);
  window.addEventListener("keydown", () => { if (!started) start(); }, {capture: true});
  $("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen(); else enterFullscreen();
  });
  for (const [id, dir] of [["turn-left", -1], ["turn-right", 1]]) {
    $(id).addEventListener("pointerdown", (e) => {
      e.preventDefault();
      if (Module._qt_turn) Module._qt_turn(dir);
    });
  }

  // Hidden: the game pauses (no animation frames) and its sound stops.
  document.addEventListener("visibilitychange", () => {
    const ctx = audioContext();
    if (!ctx || !started) return;
    if (document.hidden) ctx.suspend(); else ctx.resume();
  });

  // Back goes back in the game's menus as Escape does; from the main menu it leaves the page.
  history.replaceState({qt: "base"}, "");
  history.pushState({qt: "game"}, "");
  window.addEventListener("popstate", () => {
    if (Module._qt_back && Module._qt_back()) history.pushState({qt: "game"}, "");
    else history.back();
  });

  // No scrolling, zooming or long-press menus over the game.
  for (const type of ["touchmove", "gesturestart", "dblclick"])
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  document.addEventListener("contextmenu", (e) => e.preventDefault());

  // The page's query, for the page and its tests.
  window.quarterturn = {
    query: () => (Module._qt_query ? JSON.parse(Module.UTF8ToString(Module._qt_query())) : null),
    // Runs exactly `frames` steps now and keeps the game off the clock until step(-1): input
    // given between two calls lands between two known frames.
    step: (frames) => (Module._qt_step ? JSON.parse(Module.UTF8ToString(Module._qt_step(frames))) : null),
    saveState: () => Module.qtSaveState,
    start: start,
  };

  if ("serviceWorker" in navigator && location.protocol !== "file:")
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
})();
