// The browser test: serves the browser build on the loopback, and headless Chromium (Debian's,
// driven by puppeteer-core) plays it as a person would: the first frame drawn, the keyboard through
// the agreement and the menus into level 1, level 1 finished by its solution as key presses, the
// level turned by an emulated accelerometer and back, the touch panels in a phone-sized landscape
// page, the record and the settings kept over a reload, and a reload in the middle of a save.
// Usage: node tests/web/browser_test.mjs WEB_DIR
import fs from "node:fs";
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

async function main() {
  expect(fs.existsSync(path.join(webDir, "quarterturn.wasm")), `${webDir} holds no browser build (make web)`);
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const {browser, close} = await launchBrowser();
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

    await check("agreement, main menu and level 1 with the keyboard", async () => {
      await page.evaluate(() => window.quarterturn.start());
      await intoLevel1(page);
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
      const settings = await dataFiles();
      expect(settings["GameData.sav"], "no GameData.sav in the data folder");
      await page.reload({waitUntil: "load"});
      const after = await waitFor(page, "the records", (q) => q.records && q.records.length === 90, 60);
      expect(after.records[0].star === before.records[0].star, `record ${JSON.stringify(after.records[0])} after ${JSON.stringify(before.records[0])}`);
      const again = await dataFiles();
      expect(again["settings.json"] === settings["settings.json"], "settings.json changed over the reload");
    });

    await check("an emulated tilt turns the level, the opposite tilt turns it back", async () => {
      // A phone has its sensors from the start: they are emulated before the page loads.
      const tiltPage = await browser.newPage();
      await tiltPage.setViewport({width: 1280, height: 720});
      const c = await tiltPage.target().createCDPSession();
      const types = ["accelerometer", "gravity", "linear-acceleration", "gyroscope"];
      for (const type of types) await c.send("Emulation.setSensorOverrideEnabled", {enabled: true, type});
      const set = async (x, y) => {
        for (const type of ["accelerometer", "gravity"]) await c.send("Emulation.setSensorOverrideReadings", {type, reading: {xyz: {x, y, z: 0}}});
        for (const type of ["linear-acceleration", "gyroscope"])
          await c.send("Emulation.setSensorOverrideReadings", {type, reading: {xyz: {x: 0, y: 0, z: 0}}});
      };
      await set(0, 9.81);
      await tiltPage.goto(url + "?level=1", {waitUntil: "load"});
      await waitFor(tiltPage, "level 1", (q) => q.activeScene === LEVEL1 && q.playerX !== undefined, 60);
      await tiltPage.evaluate(() => window.quarterturn.start());
      // The reading reaches the game in its units (g) and axes (y up): upright is (0, -1).
      const start = await settle(tiltPage);
      expect(start.acceleration[1] < -0.9, `upright device read as ${start.acceleration}`);
      // The device's right edge up: the level turns to the left, and back when it is upright.
      await set(9.81, 0);
      const turned = await stepUntil(tiltPage, "turn", (q) => q.gravityDirection !== start.gravityDirection);
      expect(turned.gravityDirection === (start.gravityDirection + 3) % 4, `turned to ${turned.gravityDirection} from ${start.gravityDirection}`);
      await settle(tiltPage);
      await set(0, 9.81);
      await stepUntil(tiltPage, "turn back", (q) => q.gravityDirection === start.gravityDirection);
      await tiltPage.close();
    });

    await check("a reload in the middle of a save leaves the old or the new progress", async () => {
      // A first visit (storage of its own) finishes level 1; the page reloads the moment the save
      // of the new record has started on its way to IndexedDB.
      const context = await browser.createBrowserContext();
      const fresh = await context.newPage();
      await fresh.setViewport({width: 1280, height: 720});
      await fresh.goto(url + "?level=1", {waitUntil: "load"});
      await waitFor(fresh, "level 1", (q) => q.activeScene === LEVEL1 && q.playerX !== undefined, 60);
      await fresh.evaluate(() => {
        window.quarterturn.start();
        const persist = Module.qtPersist;
        Module.qtPersist = () => {
          persist();
          if (window.quarterturn.query().records[0].star > 0) location.reload();
        };
      });
      const reloaded = fresh.waitForNavigation({waitUntil: "load", timeout: 60000});
      // The reload ends the page's run in the middle of the solution's last steps.
      await playSolution(fresh, solutionFile).catch(() => {});
      await reloaded;
      const q = await waitFor(fresh, "the records", (r) => r.records && r.records.length === 90, 60);
      expect([0, 4].includes(q.records[0].star), `level 1's record after the reload: ${JSON.stringify(q.records[0])}`);
      const files = await fresh.evaluate(() => Module.FS.readdir("/data"));
      expect(!files.some((f) => f.includes("damaged")), `a damaged save was kept aside: ${files.join(" ")}`);
      console.log(`     level 1's record after the reload: ${q.records[0].star} (${q.records[0].star ? "the new" : "the old"} progress)`);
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
