// Screenshots of the browser build in headless Chromium, into docs/screenshots: the main menu and
// level 1 on a desktop-sized page (1280 × 720) and on a phone-sized landscape page (844 × 390,
// touch, a pixel ratio of 2). Each page starts from a fresh profile.
// Usage: node tools/web_screenshots.mjs [WEB_DIR]     (default build/web; make web first)
import path from "node:path";
import {fileURLToPath} from "node:url";

import {frames, launchBrowser, serve, waitFor} from "../tests/web/harness.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const webDir = path.resolve(process.argv[2] || path.join(root, "build/web"));
const out = path.join(root, "docs/screenshots");

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const {browser, close} = await launchBrowser();
try {
  for (const [name, viewport] of [["desktop", {width: 1280, height: 720}],
                                  ["phone", {width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2}]]) {
    for (const [what, query, scene] of [["menu", "", 1], ["level-1", "?level=1", 3]]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      await page.goto(base + query, {waitUntil: "load"});
      await waitFor(page, `scene ${scene}`, (q) => q.activeScene === scene, 60);
      await page.evaluate(() => window.quarterturn.start());
      await frames(page, 150);
      const file = path.join(out, `web-${name}-${what}.png`);
      await page.screenshot({path: file});
      console.log(`web_screenshots: ${file}`);
      await context.close();
    }
  }
} finally {
  await close();
  server.close();
}
