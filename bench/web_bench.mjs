// The browser build's figures for bench/report, as JSON on standard output: the compressed size
// of what a first visit loads (and its largest file), the page's load to its first drawn frame,
// the time of the game's frame in level 1 and the WebAssembly heap there, in headless Chromium
// (SwiftShader, no GPU) on the loopback.
// Usage: node bench/web_bench.mjs WEB_DIR
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import {frames, launchBrowser, serve, sleep, waitFor} from "../tests/web/harness.mjs";

const webDir = path.resolve(process.argv[2] || "build/web");
const LOADS = 5;
const LEVEL_SECONDS = 10;

// What a first visit loads: the page, its script and style, the program and its package.
const firstVisit = ["index.html", "page.js", "page.css", "quarterturn.js", "quarterturn.wasm", "quarterturn.data",
                    "manifest.webmanifest", "sw.js", "icons/quarterturn.svg"];

function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(p * (v.length - 1) + 0.5))] : null;
}

async function main() {
  const sizes = {};
  for (const f of firstVisit) {
    const file = path.join(webDir, f);
    if (fs.existsSync(file)) sizes[f] = zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
  }
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  const largest = Object.entries(sizes).sort((a, b) => b[1] - a[1])[0];

  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const {browser, close} = await launchBrowser();
  const firstFrames = [];
  let passMs = [], heapBytes = 0;
  try {
    for (let i = 0; i < LOADS; ++i) {
      const context = await browser.createBrowserContext();  // a first visit each time
      const page = await context.newPage();
      await page.setViewport({width: 1280, height: 720});
      await page.goto(url, {waitUntil: "load"});
      await waitFor(page, "a drawn frame", (q) => q.framesDrawn > 0, 60);
      firstFrames.push(await page.evaluate(() => Module.qtFirstFrameMs));
      if (i === LOADS - 1) {
        // Level 1 straight from the menu's page: the game started there by its command line.
        await page.evaluate(() => { localStorage.clear(); });
        await page.goto(url + "?level=1", {waitUntil: "load"});
        await waitFor(page, "level 1", (q) => q.activeScene === 3, 60);
        await frames(page, 120);
        await page.evaluate(() => Module.UTF8ToString(Module._qt_frame_times()));
        await sleep(LEVEL_SECONDS * 1000);
        const t = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._qt_frame_times())));
        passMs = t.passMs;
        heapBytes = t.heapBytes;
      }
      await context.close();
    }
  } finally {
    await close();
    server.close();
  }
  console.log(JSON.stringify({
    downloadBytes: total, largestFile: largest && largest[0], largestBytes: largest && largest[1], sizes,
    firstFrameMs: percentile(firstFrames, 0.5), firstFrames,
    frameMedianMs: percentile(passMs, 0.5), frameP99Ms: percentile(passMs, 0.99), frames: passMs.length,
    heapMB: heapBytes / (1 << 20),
  }));
}

main().catch((e) => {
  console.error(`web_bench: ${e && e.stack || e}`);
  process.exit(1);
});
