// The browser test: serves the browser build on the loopback, and headless Chromium (Debian's,
// driven by puppeteer-core) plays it as a person would: the first frame drawn, the keyboard through
// the agreement and the menus into level 1, level 1 finished by its solution as key presses, the
// record, the settings and the player's levels kept over a reload, the browser's Back in the menus
// and in a level, the level turned by an emulated accelerometer and back (as Chrome and as iOS
// Safari report it, with iOS's permission granted or refused), sound started by the first tap and
// stopped while the page is hidden, reloads at points of a save, the touch panels in a phone-sized
// landscape page, the view kept fixed to a device whose browser turns the page, and a second visit
// played with the network off.
// Usage: node tests/web/browser_test.mjs WEB_DIR
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

import {frames, launchBrowser, query, serve, sleep, step, waitFor} from "./harness.mjs";

const webDir = path.resolve(process.argv[2] || "build/web");
const solutionFile = path.join(path.dirname(path.dirname(path.dirname(fileURLToPath(import.meta.url)))), "content/levels/1-01.solution");

const results = [];
// QT_WEB_ONLY=N runs the first N checks only (each needs those before it).
const only = Number(process.env.QT_WEB_ONLY) || Infinity;
async function check(name, body) {
  if (results.length >= only) return;
  const started = Date.now();
  try {
    await body();
    results.push([name, true]);
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAIL ${name}: ${e && e.stack || e}`);
  }
}
function expect(cond, what) { if (!cond) throw new Error(what); }
async function tap(page, key, holdFrames = 2) {
  await page.keyboard.down(key);
  await frames(page, holdFrames);
  await page.keyboard.up(key);
}

// The frame on screen has more than a handful of colours.
async function colours(page) {
  const shot = await page.screenshot({encoding: "base64", type: "png"});
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, shot);
}

const LEVEL1 = 3;  // build index of level 1
const MENU = 1;
const G = 9.81;
const IPHONE = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1";

// The page's device sensors, emulated; `set(x, y)` gives accelerationIncludingGravity (m/s², the
// device's axes, as the browser reports it).
async function emulateSensors(page) {
  const c = await page.target().createCDPSession();
  for (const type of ["accelerometer", "gravity", "linear-acceleration", "gyroscope"]) await c.send("Emulation.setSensorOverrideEnabled", {enabled: true, type});
  return async (x, y) => {
    for (const type of ["accelerometer", "gravity"]) await c.send("Emulation.setSensorOverrideReadings", {type, reading: {xyz: {x, y, z: 0}}});
    for (const type of ["linear-acceleration", "gyroscope"]) await c.send("Emulation.setSensorOverrideReadings", {type, reading: {xyz: {x: 0, y: 0, z: 0}}});
  };
}

// iOS's motion permission, stubbed before the page loads: it answers `answer`, and the page's
// window.asked lists, for each time it was asked, whether a tap or key was being handled.
async function stubMotionPermission(page, answer) {
  await page.setUserAgent(IPHONE);
  await page.evaluateOnNewDocument((a) => {
    window.asked = [];
    window.DeviceMotionEvent = window.DeviceMotionEvent || function () {};
    DeviceMotionEvent.requestPermission = () => {
      window.asked.push(navigator.userActivation.isActive);
      return Promise.resolve(a);
    };
  }, answer);
}

// A page of its own at level 1 (or `level`), started by a tap on "Tap to play".
async function levelPage(target, {level = 1, viewport = {width: 1280, height: 720}, before = async () => {}} = {}) {
  const p = await target.newPage();
  if (viewport) await p.setViewport(viewport);
  await before(p);
  await p.goto(`${baseUrl}?level=${level}`, {waitUntil: "load"});
  await waitFor(p, `level ${level}`, (q) => q.activeScene === LEVEL1 + level - 1 && q.playerX !== undefined, 60);
  await p.click("#play");
  return p;
}

async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", {configurable: true, get: () => h});
    Object.defineProperty(document, "visibilityState", {configurable: true, get: () => (h ? "hidden" : "visible")});
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// The turn of the page's stage (degrees, clockwise) from its computed transform.
async function stageTurn(page) {
  return page.evaluate(() => {
    const t = getComputedStyle(document.getElementById("stage")).transform;
    if (!t || t === "none") return 0;
    const [a, b] = t.match(/matrix\(([^)]*)\)/)[1].split(",").map(Number);
    return (Math.round(Math.atan2(b, a) * 180 / Math.PI) + 360) % 360;
  });
}

// Whether the page's turn buttons are on screen.
const turnsShown = (page) => page.$eval("#turns", (t) => getComputedStyle(t).display !== "none");

// Keyboard from a first start into level 1: agree, start, world 0, level 1, skip the intro.

async function intoLevel1(page) {
  await waitFor(page, "the main menu", (q) => q.activeScene === MENU, 60);
  await frames(page, 90);
  for (const wait of [0, 160, 200, 240]) {
    await frames(page, wait || 1);
    await tap(page, "Enter");
  }
  await frames(page, 120);
  await tap(page, "a");
  await frames(page, 30);
  await tap(page, "Escape");
  await waitFor(page, "level 1", (q) => q.activeScene === LEVEL1 && q.playerX !== undefined, 60);
  await frames(page, 60);
}

// Level 1's shipped solution as key presses, played as the desktop's solution player plays it:
// the game steps only when told (window.quarterturn.step), and the keys of each frame are down
// before that frame's step, so the run is the same however slow the page is.
const STEP_KEYS = {left: "ArrowLeft", right: "ArrowRight", jump: "Space", "tilt left": "q", "tilt right": "e"};
const MAX_STEP_FRAMES = 600;
const BLOCKED_FRAMES = 30;

class KeyPlayer {
  constructor(page) {
    this.page = page;
    this.held = new Set();
  }
  // Exactly `keys` held from the next frame on.
  async hold(keys = []) {
    const want = new Set(keys);
    for (const k of [...this.held]) if (!want.has(k)) { await this.page.keyboard.up(k); this.held.delete(k); }
    for (const k of want) if (!this.held.has(k)) { await this.page.keyboard.down(k); this.held.add(k); }
  }
  // One frame with exactly `keys` held.
  async frame(keys = []) {
    await this.hold(keys);
    return step(this.page, 1);
  }
}

// Steps until the character stands still and the level has finished turning (or `stop` says so).
async function settle(page, stop = () => false) {
  let still = 0, last = null, q = null;
  for (let i = 0; still < 3; ++i) {
    expect(i < MAX_STEP_FRAMES, `did not come to rest: ${JSON.stringify(q && {...q, records: undefined})}`);
    q = await step(page, 1);
    if (stop(q)) break;
    const same = last && Math.abs(q.playerX - last.playerX) < 1e-4 && Math.abs(q.playerY - last.playerY) < 1e-4;
    still = same && q.tiltDone && !q.isRotating ? still + 1 : 0;
    last = q;
  }
  return q;
}

// Steps until `test` holds, at most MAX_STEP_FRAMES frames.
async function stepUntil(page, what, test) {
  let q = null;
  for (let i = 0; i < MAX_STEP_FRAMES; ++i) if (test(q = await step(page, 1))) return q;
  throw new Error(`no ${what} within ${MAX_STEP_FRAMES} frames; last state ${JSON.stringify(q && {...q, records: undefined})}`);
}

// The level ends (the portal reached or the character dead) when its record changes.
function levelEnded(q, start) {
  const r = q.records && q.records[0];
  return q.activeScene !== LEVEL1 || !r || r.star !== start.star || r.death !== start.death;
}

async function playSolution(page, file) {
  const keys = new KeyPlayer(page);
  let q = await step(page, 0);
  console.log(`     level 1 from frame ${q.frames}`);
  const start = q.records[0];
  // Where each step left the character, as the desktop's solution player reports it.
  const trail = [];
  const lines = fs.readFileSync(file, "utf8").split("\n");
  for (let n = 0; n < lines.length; ++n) {
    const line = lines[n].replace(/#.*/, "").trim();
    if (!line || levelEnded(q, start)) continue;
    try {
      q = await playStep(keys, line, q, start);
    } catch (e) {
      throw new Error(`${path.basename(file)}:${n + 1}: ${e.message}; the steps before: ${trail.join(", ")}`);
    }
    trail.push(`${n + 1}: ${q.playerX.toFixed(2)} ${q.playerY.toFixed(2)} g${q.gravityDirection} @${q.frames}`);
  }
  await keys.hold();
  await step(page, -1);
  return q;
}

async function playStep(keys, line, q, start) {
  const w = line.split(/\s+/);
  if (w[0] === "wait") {
    for (let i = 0; i < Number(w[1]) && !levelEnded(q, start); ++i) q = await keys.frame();
  } else if (w[0] === "tilt") {
    q = await keys.frame([STEP_KEYS[`tilt ${w[1]}`]]);
  } else if (w[0] === "settle") {
    await keys.hold();
    q = await settle(keys.page, (r) => levelEnded(r, start));
  } else if ((w[0] === "right" || w[0] === "left") && w[1] === "until" || w[0] === "jump" && w[2] === "until") {
    const side = w[0] === "jump" ? w[1] : w[0], x = Number(w[w.length - 1]);
    const reached = (r) => (side === "right" ? r.playerX >= x : r.playerX <= x);
    let moved = q.playerX, blocked = 0;
    for (let i = 0; !reached(q) && !levelEnded(q, start); ++i) {
      expect(i < MAX_STEP_FRAMES, `"${line}": stopped at x ${q.playerX}`);
      q = await keys.frame(w[0] === "jump" && i === 0 ? [STEP_KEYS[side], "Space"] : [STEP_KEYS[side]]);
      if (Math.abs(q.playerX - moved) > 0.01) { moved = q.playerX; blocked = 0; }
      else expect(++blocked < BLOCKED_FRAMES, `"${line}": blocked at x ${q.playerX}`);
    }
  } else {
    throw new Error(`solution step not played here: ${line}`);
  }
  return q;
}

let baseUrl = "";

async function main() {
  expect(fs.existsSync(path.join(webDir, "quarterturn.wasm")), `${webDir} holds no browser build (make web)`);
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  baseUrl = url;
  const {browser, close} = await launchBrowser({autoplay: false});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 720});
    page.on("console", (m) => { if (process.env.QT_WEB_LOG) console.log("page:", m.text()); });

    await check("the page loads and draws a frame that is not blank", async () => {
      const t0 = Date.now();
      await page.goto(url, {waitUntil: "load"});
      await waitFor(page, "a drawn frame", (q) => q.framesDrawn > 0, 60);
      console.log(`     first frame after ${Date.now() - t0} ms`);
      await waitFor(page, "the main menu", (q) => q.activeScene === MENU, 60);
      await frames(page, 60);
      const n = await colours(page);
      expect(n > 8, `only ${n} colours on screen`);
    });

    await check("sound waits for the first tap; agreement, main menu and level 1 with the keyboard", async () => {
      // A page no one has touched yet may not play sound: it starts with the tap on "Tap to play".
      const q = await query(page);
      expect(q.audio === "suspended", `sound before any tap: ${q.audio}`);
      await page.click("#play");
      await waitFor(page, "sound", (r) => r.audio === "running");
      await intoLevel1(page);
      // This page has no tilt sensor, so the turn buttons stand beside the level.
    });

    await check("level 1 finished by its solution as key presses", async () => {
      const q = await playSolution(page, solutionFile);
      // A record counts the portal and the stars: 4 is the level finished with all three.
      expect(q.records[0].star === 4, `level 1's record: ${JSON.stringify(q.records[0])}`);
      await page.waitForFunction(() => window.quarterturn.saveState() === "saved", {timeout: 20000});
    });

    await check("after a reload the level-1 record and the settings are kept", async () => {
      const before = await query(page);
      const dataFiles = () => page.evaluate(() => {
        const FS = Module.FS, out = {};
        for (const f of FS.readdir("/data")) if (f === "settings.json" || f === "GameData.sav") out[f] = FS.readFile("/data/" + f, {encoding: "utf8"});
        return out;
      });
      // The player's levels (the editor's store, in the data folder's "levels"): a write and a
      // removal each reach IndexedDB before the save counts as done.
      const store = (name, text) => page.evaluate((n, t) => Module.ccall("qt_level_store", "number", ["string", "string"], [n, t]), name, text);
      const saved = () => page.waitForFunction(() => window.quarterturn.saveState() === "saved", {timeout: 20000});
      const stored = () => page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open("/data");
        open.onerror = reject;
        open.onsuccess = () => {
          const keys = open.result.transaction("FILE_DATA", "readonly").objectStore("FILE_DATA").getAllKeys();
          keys.onsuccess = () => { open.result.close(); resolve(keys.result); };
        };
      }));
      expect(await store("Web check", "grid\n@O\n") === 1, "the store did not write the level");
      await saved();
      expect((await stored()).includes("/data/levels/Web check.lvl"), "the level never reached IndexedDB");
      const settings = await dataFiles();
      expect(settings["GameData.sav"], "no GameData.sav in the data folder");
      await page.reload({waitUntil: "load"});
      const after = await waitFor(page, "the records", (q) => q.records && q.records.length === 90, 60);
      expect(after.records[0].star === before.records[0].star, `record ${JSON.stringify(after.records[0])} after ${JSON.stringify(before.records[0])}`);
      expect(after.levels.includes("Web check"), `the player's levels after the reload: ${JSON.stringify(after.levels)}`);
      const again = await dataFiles();
      expect(again["settings.json"] === settings["settings.json"], "settings.json changed over the reload");
      expect(await store("Web check", null) === 1, "the store did not remove the level");
      await saved();
      expect(!(await stored()).includes("/data/levels/Web check.lvl"), "the removed level is still in IndexedDB");
    });

    await check("Back goes back in the menus and leaves the page only from the main menu", async () => {
      await waitFor(page, "the main menu", (q) => q.panel === "MainMenu", 60);
      await tap(page, "Enter");
      await waitFor(page, "the world selection", (q) => q.panel === "Worlds");
      await page.goBack();
      await waitFor(page, "the main menu again", (q) => q.panel === "MainMenu");
      expect(page.url() === url, `Back left the page from the world selection for ${page.url()}`);
      await page.goBack().catch(() => {});
      const end = Date.now() + 20000;
      while (page.url() === url && Date.now() < end) await sleep(50);
      expect(page.url() === "about:blank", `Back on the main menu stayed at ${page.url()}`);
    });

    // iOS Safari reports the same pose with the opposite sign, and asks before it gives the
    // page the sensor: the permission is asked once, from the tap on "Tap to play".
    for (const device of [{name: "Chrome", sign: 1}, {name: "iOS Safari", sign: -1}]) {
      await check(`an emulated tilt turns the level, the opposite tilt turns it back (${device.name})`, async () => {
        let set = null;
        // A phone has its sensors from the start: they are emulated before the page loads.
        const tiltPage = await levelPage(browser, {before: async (p) => {
          if (device.sign < 0) await stubMotionPermission(p, "granted");
          set = await emulateSensors(p);
          await set(0, G * device.sign);
        }});
        if (device.sign < 0) {
          const asked = await tiltPage.evaluate(() => window.asked);
          expect(JSON.stringify(asked) === "[true]", `the permission was asked ${JSON.stringify(asked)} (true: from the tap)`);
        }
        // The reading reaches the game in its units (g) and axes (y up): upright is (0, -1).
        const start = await settle(tiltPage);
        expect(start.acceleration[1] < -0.9, `upright device read as ${start.acceleration}`);
        // The device's right edge up: the level turns to the left, and back when it is upright.
        await set(G * device.sign, 0);
        const turned = await stepUntil(tiltPage, "turn", (q) => q.gravityDirection !== start.gravityDirection);
        expect(turned.gravityDirection === (start.gravityDirection + 3) % 4, `turned to ${turned.gravityDirection} from ${start.gravityDirection}`);
        await settle(tiltPage);
        await set(0, G * device.sign);
        await stepUntil(tiltPage, "turn back", (q) => q.gravityDirection === start.gravityDirection);
        await tiltPage.close();
      });
    }

    await check("iOS's motion permission refused: the page says so, its turn buttons turn the level and leave with it", async () => {
      const p = await levelPage(browser, {before: (pg) => stubMotionPermission(pg, "denied")});
      await p.waitForFunction(() => !document.getElementById("notice").hidden && !document.getElementById("turns").hidden, {timeout: 10000});
      expect(await turnsShown(p), "the turn buttons are not on screen beside the level");
      const text = await p.$eval("#notice", (n) => n.textContent);
      expect(text === "Tilt is not allowed. Use the turn buttons, or Q and E.", `notice: ${text}`);
      const start = await settle(p);
      await p.click("#turn-left");
      const turned = await stepUntil(p, "turn", (q) => q.gravityDirection !== start.gravityDirection);
      expect(turned.gravityDirection === (start.gravityDirection + 3) % 4, `turned to ${turned.gravityDirection} from ${start.gravityDirection}`);
      // On the menus the buttons would turn nothing: Home from the pause menu takes them away.
      await step(p, -1);
      await tap(p, "Escape");
      await waitFor(p, "the pause menu", (q) => q.panel === "Pause");
      for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "Enter"]) await tap(p, key, 3);
      await waitFor(p, "the main menu", (q) => q.activeScene === MENU, 60);
      expect(!(await turnsShown(p)), "the turn buttons stay on the main menu");
      await p.close();
    });

    await check("hidden, the game waits, quiet, and shows again paused; Back opens and closes the pause menu", async () => {
      const p = await levelPage(browser);
      await waitFor(p, "sound", (q) => q.audio === "running");
      await frames(p, 10);
      await setHidden(p, true);
      const hidden = await waitFor(p, "quiet", (q) => q.audio === "suspended");
      await sleep(500);
      const still = await query(p);
      expect(still.frames <= hidden.frames + 1, `the game ran on while hidden: frame ${hidden.frames} to ${still.frames}`);
      await setHidden(p, false);
      await waitFor(p, "sound again and the pause menu", (q) => q.audio === "running" && q.panel === "Pause");
      await frames(p, 30);
      await p.goBack();
      await waitFor(p, "the pause menu closed", (q) => q.panel === undefined);
      await frames(p, 30);
      await p.goBack();
      await waitFor(p, "the pause menu", (q) => q.panel === "Pause");
      expect(p.url().startsWith(url), `Back in a level left the page for ${p.url()}`);
      await p.close();
    });

    await check("reloads at points of a save leave the old or the new progress, never a damaged file", async () => {
      // A first visit (storage of its own) walks into level 6's spikes, which saves the death; the
      // page reloads at one point of that save on its way to IndexedDB: before it starts, while
      // the file is being put, and once it is done.
      const context = await browser.createBrowserContext();
      const p = await context.newPage();
      await p.setViewport({width: 1280, height: 720});
      await p.goto(`${url}?level=6`, {waitUntil: "load"});
      const seen = [];
      for (const point of ["before", "putting", "done"]) {
        const q0 = await waitFor(p, "level 6", (q) => q.activeScene === LEVEL1 + 5 && q.playerX !== undefined && q.records.length === 90, 60);
        const old = q0.records[5].death;
        await p.evaluate((at) => {
          const reload = () => location.reload();
          if (at === "before") {
            Module.qtPersist = reload;
          } else if (at === "putting") {
            const put = IDBObjectStore.prototype.put;
            IDBObjectStore.prototype.put = function (value, key) {
              const r = put.apply(this, arguments);
              if (String(key).endsWith("/GameData.sav")) reload();
              return r;
            };
          } else {
            const done = Module._qt_persisted;
            Module._qt_persisted = (ok) => { done(ok); reload(); };
          }
        }, point);
        const reloaded = p.waitForNavigation({waitUntil: "load", timeout: 60000}).then(() => true, () => false);
        // Right into the spikes beside the start.
        const keys = new KeyPlayer(p);
        let last = null;
        try {
          for (let i = 0; i < MAX_STEP_FRAMES; ++i) last = await keys.frame(["ArrowRight"]);
        } catch (e) {
          // The reload ended the page's run.
        }
        expect(await reloaded, `no reload ${point} the save; last state ${JSON.stringify(last && {...last, records: last.records[5]})}`);
        await Promise.all([...keys.held].map((k) => p.keyboard.up(k)));
        const q = await waitFor(p, "the records", (r) => r.records && r.records.length === 90, 60);
        const deaths = q.records[5].death;
        expect(deaths === old || deaths === old + 1, `level 6's deaths after a reload ${point} the save: ${deaths}, from ${old}`);
        const files = await p.evaluate(() => Module.FS.readdir("/data"));
        expect(!files.some((f) => f.includes("damaged")), `a damaged save was kept aside: ${files.join(" ")}`);
        seen.push(`${point}: ${deaths === old ? "old" : "new"}`);
      }
      console.log(`     progress after each reload: ${seen.join(", ")}`);
      expect(seen[0].endsWith("old") && seen[2].endsWith("new"), `a reload before the save kept the new progress or one after it lost it: ${seen.join(", ")}`);
      await context.close();
    });

    await check("touch panels walk and jump in a phone-sized landscape page", async () => {
      const phone = await browser.newPage();
      await phone.setViewport({width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2});
      await phone.goto(url + "?level=1", {waitUntil: "load"});
      await waitFor(phone, "level 1", (q) => q.activeScene === LEVEL1 && q.playerX !== undefined, 60);
      await phone.evaluate(() => window.quarterturn.start());
      const c = await phone.target().createCDPSession();
      const start = await settle(phone);
      const pt = (x, y, id) => ({x, y, id, radiusX: 4, radiusY: 4, force: 1});
      // One finger drags on the left half (walk right), a second taps the right half (jump).
      // The finger moves as a thumb does, a few pixels a frame.
      await c.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [pt(200, 250, 1)]});
      await step(phone, 2);
      for (let x = 205; x <= 260; x += 5) {
        await c.send("Input.dispatchTouchEvent", {type: "touchMove", touchPoints: [pt(x, 250, 1)]});
        await step(phone, 1);
      }
      const walking = await step(phone, 10);
      expect(walking.touches.length === 1, `fingers seen: ${JSON.stringify(walking.touches)}`);
      await c.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [pt(260, 250, 1), pt(650, 200, 2)]});
      let high = start.playerY;
      for (let i = 0; i < 20; ++i) {
        const q = await step(phone, 1);
        if (i === 0) expect(q.touches.length === 2, `fingers seen: ${JSON.stringify(q.touches)}`);
        high = Math.max(high, q.playerY);
      }
      await c.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: [pt(260, 250, 1)]});
      await c.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
      const end = await settle(phone);
      expect(end.playerX > start.playerX + 0.2, `walked from ${start.playerX} to ${end.playerX}`);
      expect(high > start.playerY + 0.2, `no jump: highest ${high} from ${start.playerY}`);
      await phone.close();
    });

    // Where the browser turns the page with the device (no lock), the stage turns back so that
    // the view stays fixed to the device, the game keeps its landscape size, and the tilt is read
    // at the game's angle. The device is held in landscape (top to the left at 90, to the right at
    // 270), then turned upright: the browser reports portrait, angle 0.
    for (const home of [90, 270]) {
      await check(`the view stays fixed to a device whose browser turns the page (from ${home})`, async () => {
        let set = null, c = null;
        const metrics = (w, h, type, angle) => c.send("Emulation.setDeviceMetricsOverride", {width: w, height: h, deviceScaleFactor: 1, mobile: true, screenOrientation: {type, angle}});
        const p = await levelPage(browser, {viewport: null, before: async (pg) => {
          c = await pg.target().createCDPSession();
          await metrics(844, 390, home === 90 ? "landscapePrimary" : "landscapeSecondary", home);
          set = await emulateSensors(pg);
          await set(home === 90 ? G : -G, 0);  // upright for the player: the device's side down
        }});
        const start = await settle(p);
        expect(start.acceleration[1] < -0.9 && start.counterRotation === 0, `landscape start: ${JSON.stringify({acc: start.acceleration, turn: start.counterRotation})}`);
        await metrics(390, 844, "portraitPrimary", 0);
        await set(0, G);
        const turn = (360 - home) % 360;
        await p.waitForFunction((t) => window.quarterturn.query().counterRotation === t, {timeout: 10000}, turn);
        expect(await stageTurn(p) === home, `the stage is turned by ${await stageTurn(p)}, not ${home}`);
        // Gravity now points to the view's right (from 90) or left (from 270): the level turns.
        const turned = await stepUntil(p, "turn", (q) => q.gravityDirection !== start.gravityDirection);
        expect(turned.gravityDirection === (start.gravityDirection + (home === 90 ? 1 : 3)) % 4, `turned to ${turned.gravityDirection} from ${start.gravityDirection}`);
        expect(turned.screen[0] === 844 && turned.screen[1] === 390, `the game's screen in portrait: ${turned.screen}`);
        // A finger lands where the turned view shows the point 100 px from its left, 50 from its
        // top: the game sees it there (pixels from its bottom left).
        await c.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
        const [x, y] = home === 90 ? [390 - 50, 100] : [50, 844 - 100];
        await c.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x, y, id: 1}]});
        const touched = await step(p, 1);
        await c.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
        const t = touched.touches[0];
        expect(touched.touches.length === 1 && Math.abs(t[0] - 100) < 2 && Math.abs(t[1] - 340) < 2, `the finger reached the game at ${JSON.stringify(touched.touches)}`);
        await p.close();
      });
    }

    await check("the editor imports through the page's picker, proves between frames, watches to the portal and exports as a download", async () => {
      // A walk to the portal, the player's own file (no solution yet); downloads go to `work`.
      const work = fs.mkdtempSync(path.join(os.tmpdir(), "quarterturn-editor-"));
      const levelText = "# a walk\nworld 1\ngrid\n........\n........\n.@....O.\n########\n";
      // A tab of its own, on the player's data of the checks before (the agreement given).
      const page = await browser.newPage();
      await page.setViewport({width: 1280, height: 720});
      await page.goto(url, {waitUntil: "load"});
      await waitFor(page, "the main menu", (q) => q.panel === "MainMenu", 60);
      await page.click("#play");
      await frames(page, 30);
      await page.mouse.click(640, 327);  // Create
      await waitFor(page, "the editor's list", (q) => q.panel === "Levels");
      await frames(page, 30);
      // The page's file picker is answered here as the player would answer it: with Walk.lvl.
      await page.evaluate((name, text) => {
        HTMLInputElement.prototype.click = function () {
          if (this.type !== "file") return;
          const picked = new DataTransfer();
          picked.items.add(new File([text], name));
          this.files = picked.files;
          this.dispatchEvent(new Event("change"));
        };
      }, "Walk.lvl", levelText);
      await page.mouse.click(1040, 546);  // Import
      let q = await waitFor(page, "the imported level", (r) => r.levels.includes("Walk"));
      expect(/Walk/.test(q.editor.status), `the list says ${q.editor.status}`);
      await frames(page, 5);
      await page.mouse.click(1040, 216);  // Open
      await waitFor(page, "the editing screen", (r) => r.editor && r.editor.editing);
      await frames(page, 10);
      // Prove: the search runs in slices between frames, which keep coming while it does.
      await page.evaluate(() => Module._qt_frame_times());
      await page.mouse.click(1194, 38);
      await waitFor(page, "the proof under way", (r) => r.editor.proving, 10);
      const before = (await query(page)).frames;
      q = await waitFor(page, "the verdict", (r) => !r.editor.proving && r.editor.verdict !== "", 120);
      const times = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._qt_frame_times()))).passMs.sort((a, b) => a - b);
      console.log(`     proved in ${q.frames - before} frames; pass median ${times[times.length >> 1].toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms`);
      expect(q.editor.proven, `not proven: ${q.editor.verdict}`);
      expect(q.frames - before > 1, "the proof took no frames: it did not run between them");
      // Watch plays the found solution to the portal; Continue comes back to the edit.
      await frames(page, 5);
      await page.mouse.click(1054, 38);
      await waitFor(page, "the playback", (r) => r.watching === true, 60);
      await waitFor(page, "the portal", (r) => r.menuShown, 60);
      // Continue, once the panel takes the keys.
      for (let i = 0; i < 10 && (await query(page)).activeScene !== MENU; ++i) {
        await frames(page, 40);
        await tap(page, "Enter");
      }
      await waitFor(page, "the edit again", (r) => r.editor && r.editor.editing && r.panel === "Edit", 60);
      // Export downloads one file that carries the solution.
      const cdp = await page.target().createCDPSession();
      await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: work});
      await page.mouse.click(80, 38);  // Back to the list
      await waitFor(page, "the list again", (r) => r.panel === "Levels");
      await frames(page, 5);
      await page.mouse.click(1040, 480);  // Export
      const end = Date.now() + 20000;
      let got = "";
      while (Date.now() < end) {
        const f = fs.readdirSync(work).find((n) => n.endsWith(".lvl"));
        if (f) { got = fs.readFileSync(path.join(work, f), "utf8"); if (got.endsWith(levelText)) break; }
        await sleep(100);
      }
      expect(got.startsWith("#> # proven ") && got.endsWith(levelText), `the download: ${JSON.stringify(got.slice(0, 200))}`);
      fs.rmSync(work, {recursive: true, force: true});
      await page.close();
    });

    await check("a second visit plays with the network off", async () => {
      // A server of its own, to be shut down: the network is off for the page and its worker.
      const own = await serve(webDir);
      const origin = `http://127.0.0.1:${own.address().port}/`, at = `${origin}index.html`;
      const context = await browser.createBrowserContext();
      const p = await context.newPage();
      await p.setViewport({width: 1280, height: 720});
      const loaded = new Set();
      // What the page loads (the worker's own script is kept by the browser, not in the cache).
      p.on("requestfinished", (r) => {
        if (r.url().startsWith(origin) && !r.url().endsWith("/sw.js")) loaded.add(r.url());
      });
      await p.goto(at, {waitUntil: "load"});
      await waitFor(p, "a drawn frame", (q) => q.framesDrawn > 0, 60);
      await p.evaluate(() => navigator.serviceWorker.ready);
      await p.waitForFunction(async (urls) => {
        const kept = (await (await caches.open("quarterturn")).keys()).map((r) => r.url.split("?")[0]);
        return urls.every((u) => kept.includes(u.split("?")[0]));
      }, {timeout: 20000, polling: 200}, [...loaded]).catch(() => {});
      const kept = await p.evaluate(async () => (await (await caches.open("quarterturn")).keys()).map((r) => r.url.split("?")[0]));
      const missing = [...loaded].filter((u) => !kept.includes(u.split("?")[0]));
      expect(missing.length === 0, `not kept for offline play: ${missing.join(" ")}`);
      own.closeAllConnections();
      await new Promise((r) => own.close(r));
      await p.setOfflineMode(true);
      await p.reload({waitUntil: "load"});
      await waitFor(p, "the menu, offline", (q) => q.activeScene === MENU && q.framesDrawn > 0, 60);
      await frames(p, 30);
      const n = await colours(p);
      expect(n > 8, `only ${n} colours on screen offline`);
      await context.close();
    });
  } finally {
    await close();
    server.close();
  }
  const failed = results.filter(([, ok]) => !ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL ${e && e.stack || e}`);
  process.exit(1);
});
