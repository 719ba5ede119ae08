// The browser test: serves the browser build on the loopback, and headless Chromium (Debian's,
// driven by puppeteer-core) plays it as a person would: the first frame drawn, the keyboard through
// the agreement and the menus into level 1, level 1 finished by its solution as key presses, the
// level turned by an emulated accelerometer and back, the touch panels in a phone-sized landscape
// page, the record and the settings kept over a reload, and a reload in the middle of a save.
// Usage: node tests/web/browser_test.mjs WEB_DIR
import fs from "node:fs";
import path from "node:path";

import {frames, launchBrowser, query, serve, sleep, waitFor} from "./harness.mjs";

const webDir = path.resolve(process.argv[2] || "build/web");

const results = [];
async function check(name, body) {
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

// Level 1's shipped solution as key presses, each "until" and "settle" watched through the query.
async function settle(page) {
  let last = null, still = 0;
  const end = Date.now() + 15000;
  while (Date.now() < end) {
    const q = await frames(page, 1);
    const same = last && Math.abs(q.playerX - last.playerX) < 1e-4 && Math.abs(q.playerY - last.playerY) < 1e-4;
    still = same && q.tiltDone && !q.isRotating ? still + 1 : 0;
    if (still >= 3) return q;
    last = q;
  }
  throw new Error("did not come to rest");
}
async function walkUntil(page, key, x, jump) {
  await page.keyboard.down(key);
  if (jump) await page.keyboard.down("Space");
  await waitFor(page, `x ${key === "ArrowRight" ? ">=" : "<="} ${x}`, (q) => (key === "ArrowRight" ? q.playerX >= x : q.playerX <= x), 15);
  if (jump) await page.keyboard.up("Space");
  await page.keyboard.up(key);
}
async function playSolution(page, file) {
  for (const raw of fs.readFileSync(file, "utf8").split("\n")) {
    const line = raw.replace(/#.*/, "").trim();
    if (!line) continue;
    const w = line.split(/\s+/);
    if (w[0] === "settle") await settle(page);
    else if (w[0] === "wait") await frames(page, Number(w[1]));
    else if (w[0] === "tilt") await tap(page, w[1] === "right" ? "e" : "q", 1);
    else if ((w[0] === "right" || w[0] === "left") && w[1] === "until") await walkUntil(page, w[0] === "right" ? "ArrowRight" : "ArrowLeft", Number(w[2]), false);
    else if (w[0] === "jump" && w[2] === "until") await walkUntil(page, w[1] === "right" ? "ArrowRight" : "ArrowLeft", Number(w[3]), true);
    else throw new Error(`solution step not played here: ${line}`);
  }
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
      const solution = path.join(webDir, "..", "..", "content", "levels", "1-01.solution");
      await playSolution(page, fs.existsSync(solution) ? solution : path.resolve("content/levels/1-01.solution"));
      await waitFor(page, "the level's record", (q) => q.records && q.records[0].star > 0, 20);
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
      const start = await settle(tiltPage);
      await set(9.81, 0);
      const turned = await waitFor(tiltPage, "a turn", (q) => q.gravityDirection !== start.gravityDirection, 10);
      await settle(tiltPage);
      await set(0, 9.81);
      await waitFor(tiltPage, "the turn back", (q) => q.gravityDirection === start.gravityDirection, 10);
      expect(turned.gravityDirection !== start.gravityDirection, "no turn");
      await tiltPage.close();
    });

    await check("a reload in the middle of a save leaves the old or the new progress", async () => {
      // Entering a level saves (the selected record): the page reloads the moment that save has
      // started on its way to IndexedDB.
      await page.evaluate(() => {
        const persist = Module.qtPersist;
        Module.qtPersist = () => { persist(); location.reload(); };
      });
      const reloaded = page.waitForNavigation({waitUntil: "load", timeout: 60000});
      await waitFor(page, "the main menu", (q) => q.activeScene === MENU, 60);
      await frames(page, 90);
      let done = false;
      reloaded.then(() => { done = true; }, () => {});
      // Start, world 0, a level of it: the last Enter loads the level and saves.
      for (let i = 0; i < 4 && !done; ++i) {
        await page.keyboard.press("Enter").catch(() => {});
        for (let k = 0; k < 40 && !done; ++k) await sleep(100);
      }
      await reloaded;
      const q = await waitFor(page, "the records", (r) => r.records && r.records.length === 90, 60);
      expect(q.records[0].star > 0, "the level-1 record is gone");
      const files = await page.evaluate(() => Module.FS.readdir("/data"));
      expect(!files.some((f) => f.includes("damaged")), `a damaged save was kept aside: ${files.join(" ")}`);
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
      await c.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [pt(200, 250, 1)]});
      await frames(phone, 2);
      await c.send("Input.dispatchTouchEvent", {type: "touchMove", touchPoints: [pt(300, 250, 1)]});
      await frames(phone, 10);
      await c.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [pt(300, 250, 1), pt(650, 200, 2)]});
      let high = start.playerY;
      for (let i = 0; i < 20; ++i) high = Math.max(high, (await frames(phone, 1)).playerY);
      await c.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: [pt(300, 250, 1)]});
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
