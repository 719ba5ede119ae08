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

  // A notice sits at the top of the page, over the level's top row of walls or a menu's title, and
  // goes after `seconds` or at the player's next touch or key, whichever comes first.
  function notice(text, seconds) {
    const n = $("notice");
    n.textContent = text;
    n.hidden = false;
    clearTimeout(notice.timer);
    if (seconds) notice.timer = setTimeout(() => { n.hidden = true; }, seconds * 1000);
    // Not the tap that brought it up: the one after.
    setTimeout(() => {
      const dismiss = () => {
        n.hidden = true;
        window.removeEventListener("pointerdown", dismiss, true);
        window.removeEventListener("keydown", dismiss, true);
      };
      window.addEventListener("pointerdown", dismiss, true);
      window.addEventListener("keydown", dismiss, true);
    }, 0);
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
  // iOS Safari reports accelerationIncludingGravity with the opposite sign to Chrome and Firefox
  // (a phone upright in portrait reads y = -9.81 there, +9.81 elsewhere), so the game turns its
  // readings round there. iPadOS presents itself as a Mac, but one with a touch screen.
  const ios = /iPhone|iPad|iPod/.test(navigator.userAgent) || (navigator.platform === "MacIntel" && navigator.maxTouchPoints > 1);
  window.Module = {
    canvas: canvas,
    qtMotionSign: ios ? -1 : 1,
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
    notice(why + " Use the turn buttons, or Q and E.", 6);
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

  // Where the browser cannot lock the orientation it turns the page when the device turns, and the
  // level would turn twice. The view is kept fixed to the device instead: the first landscape
  // angle the screen reports is the game's, and at any other angle the stage is turned back by the
  // difference (Module.qtCounterRotation, degrees the page is turned past the game's angle). The
  // game reads the tilt at its own angle, the reported one less that turn.
  function screenAngle() {
    const o = screen.orientation;
    const a = o && typeof o.angle === "number" ? o.angle : (typeof window.orientation === "number" ? window.orientation : 0);
    return ((a % 360) + 360) % 360;
  }
  function screenLandscape() {
    const o = screen.orientation;
    return o && o.type ? o.type.startsWith("landscape") : window.innerWidth >= window.innerHeight;
  }
  let gameAngle = null;
  Module.qtCounterRotation = 0;
  function counterRotate() {
    const angle = screenAngle();
    if (gameAngle === null && screenLandscape()) gameAngle = angle;
    const turn = gameAngle === null ? 0 : (angle - gameAngle + 360) % 360;
    const changed = turn !== Module.qtCounterRotation;
    Module.qtCounterRotation = turn;
    const stage = $("stage");
    if (turn) {
      const across = turn % 180 !== 0;
      const w = across ? window.innerHeight : window.innerWidth, h = across ? window.innerWidth : window.innerHeight;
      stage.style.width = w + "px";
      stage.style.height = h + "px";
      stage.style.left = (window.innerWidth - w) / 2 + "px";
      stage.style.top = (window.innerHeight - h) / 2 + "px";
      // The page is turned clockwise by `turn` against the device: the stage turns back as much.
      stage.style.transform = "rotate(" + -turn + "deg)";
    } else {
      stage.style.width = stage.style.height = stage.style.left = stage.style.top = stage.style.transform = "";
    }
    // SDL sizes the game from the canvas on a resize: tell it again, now the stage has turned.
    if (changed) window.dispatchEvent(new Event("resize"));
  }
  window.addEventListener("resize", counterRotate);
  if (screen.orientation) screen.orientation.addEventListener("change", counterRotate);
  counterRotate();

  // SDL reads the canvas's place and size from its bounding box, and the pointer's place on it as
  // the distance from the box's corner. On a turned stage the box is the turned one: the canvas
  // answers with its own size instead, and the pointer's place is turned into the canvas's axes.
  const box = canvas.getBoundingClientRect.bind(canvas);
  canvas.getBoundingClientRect = () => {
    const r = box(), turn = Module.qtCounterRotation;
    return turn % 180 ? new DOMRect(r.left, r.top, r.height, r.width) : r;
  };
  function onCanvas(x, y) {
    const r = box(), turn = Module.qtCounterRotation;
    const px = x - r.left, py = y - r.top;  // in the turned box: r.width by r.height
    const L = turn % 180 ? r.height : r.width, S = turn % 180 ? r.width : r.height;  // the canvas's own size
    let u = px, v = py;
    if (turn === 90) { u = L - py; v = px; }          // the stage turned back anticlockwise
    else if (turn === 180) { u = L - px; v = S - py; }
    else if (turn === 270) { u = py; v = S - px; }
    return {clientX: r.left + u, clientY: r.top + v};
  }
  function turnedPoint(p) {
    const c = onCanvas(p.clientX, p.clientY);
    return new Proxy(p, {get: (t, k) => (k === "clientX" || k === "clientY" ? c[k] : (typeof t[k] === "function" ? t[k].bind(t) : t[k])),
                         set: (t, k, v) => { t[k] = v; return true; }});
  }
  const turnedList = (list) => { const out = []; for (let i = 0; i < list.length; ++i) out.push(turnedPoint(list[i])); return out; };
  const listen = canvas.addEventListener.bind(canvas);
  canvas.addEventListener = (type, handler, options) => {
    if (typeof handler !== "function" || !/^(mouse|touch|pointer|click|wheel)/.test(type)) return listen(type, handler, options);
    return listen(type, (e) => {
      if (!Module.qtCounterRotation) return handler(e);
      const touches = e.touches ? {touches: turnedList(e.touches), changedTouches: turnedList(e.changedTouches), targetTouches: turnedList(e.targetTouches)} : {};
      const c = e.clientX !== undefined ? onCanvas(e.clientX, e.clientY) : {};
      return handler(new Proxy(e, {get: (t, k) => (k in touches ? touches[k] : k in c ? c[k] : (typeof t[k] === "function" ? t[k].bind(t) : t[k]))}));
    }, options);
  };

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

  // Back goes back in the game's menus as Escape does; from the main menu it leaves the page. The
  // page keeps one entry of its own above the one it was opened at: Back lands on that one, and
  // the entry is put back unless the game says Back leaves here. A reload finds its entry there.
  if (!history.state || history.state.qt !== "game") {
    history.replaceState({qt: "base"}, "");
    history.pushState({qt: "game"}, "");
  }
  window.addEventListener("popstate", (e) => {
    if (!e.state || e.state.qt !== "base") return;  // Forward, back onto the game's entry
    if (Module._qt_back && Module._qt_back()) history.pushState({qt: "game"}, "");
    else history.back();
  });

  // No scrolling, zooming or long-press menus over the game.
  for (const type of ["touchmove", "gesturestart", "dblclick"])
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  document.addEventListener("contextmenu", (e) => e.preventDefault());

  // The game's answer with the page's own state: the sound's ("suspended" until the first tap or
  // key, "running", "suspended" again while the page is hidden) and the stage's turn.
  function withPage(answer) {
    const q = JSON.parse(Module.UTF8ToString(answer));
    const ctx = audioContext();
    q.audio = ctx ? ctx.state : "none";
    q.counterRotation = Module.qtCounterRotation;
    return q;
  }

  // The page's query, for the page and its tests.
  window.quarterturn = {
    query: () => (Module._qt_query ? withPage(Module._qt_query()) : null),
    // Runs exactly `frames` steps now and keeps the game off the clock until step(-1): input
    // given between two calls lands between two known frames.
    step: (frames) => (Module._qt_step ? withPage(Module._qt_step(frames)) : null),
    saveState: () => Module.qtSaveState,
    start: start,
  };

  if ("serviceWorker" in navigator && location.protocol !== "file:")
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
})();
