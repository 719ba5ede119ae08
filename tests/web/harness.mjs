// What the browser test and the browser benchmark share: the build served on the loopback, Debian's
// Chromium started headless by puppeteer-core (from scripts/install-deps web, outside the
// checkout), and the game's query read from the page.
import {createRequire} from "node:module";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const toolsDir = process.env.QT_WEB_TOOLS || path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), ".cache"), "quarterturn/web-tools");
const require = createRequire(path.join(toolsDir, "node_modules/"));

const types = {".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm",
               ".css": "text/css", ".json": "application/json", ".webmanifest": "application/manifest+json",
               ".png": "image/png", ".svg": "image/svg+xml", ".data": "application/octet-stream"};

export function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ""));
    const target = file.endsWith(path.sep) ? path.join(file, "index.html") : file;
    if (!target.startsWith(dir) || !fs.existsSync(target) || fs.statSync(target).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {"Content-Type": types[path.extname(target)] || "application/octet-stream", "Cache-Control": "no-store"});
    fs.createReadStream(target).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}


// Headless Chromium with a fresh profile; `close` ends it and removes the profile. With `autoplay`
// false, sound waits for a tap or a key as in a browser people use.
export async function launchBrowser({autoplay = true} = {}) {
  const puppeteer = require("puppeteer-core");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quarterturn-chromium-"));
  const args = ["--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage"];
  if (autoplay) args.push("--autoplay-policy=no-user-gesture-required");
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: "new",
                                          userDataDir: profile, args, protocolTimeout: 120000});
  return {browser, close: async () => { await browser.close(); fs.rmSync(profile, {recursive: true, force: true}); }};
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The query goes through the DevTools protocol without a user gesture (puppeteer's evaluate gives
// one), so that reading the state never counts as the player's first tap.
const sessions = new WeakMap();
export async function query(page) {
  if (!sessions.has(page)) sessions.set(page, page.target().createCDPSession());
  const c = await sessions.get(page);
  const r = await c.send("Runtime.evaluate", {expression: "window.quarterturn ? JSON.stringify(window.quarterturn.query()) : null", returnByValue: true});
  return r.result && typeof r.result.value === "string" ? JSON.parse(r.result.value) : null;
}
export async function waitFor(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let q = null;
  while (Date.now() < end) {
    q = await query(page).catch(() => null);
    if (q && test(q)) return q;
    await sleep(30);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(q && {...q, records: undefined})}`);
}
// Runs exactly `n` game steps now and keeps the game off the clock (n = -1: back on the clock);
// answers the query after them.
export async function step(page, n) { return page.evaluate((k) => window.quarterturn.step(k), n); }
// Waits for `frames` more game frames.
export async function frames(page, n) {
  const q0 = await query(page);
  return waitFor(page, `${n} frames`, (q) => q.frames >= q0.frames + n);
}
