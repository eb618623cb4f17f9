// The browser build's download and start figures:
//   download       the site's files gzip-compressed (-9), as a static host serves them
//   first picture  from navigation to the first picture drawn, headless Chromium, median of runs
// Usage: node bench/web/measure.mjs [SITE] [RUNS]   (SITE: build-web/game/site; RUNS: 5)
// Needs the browser test's packages (scripts/web.sh --test installs them in tests/web).
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = path.resolve(process.argv[2] || path.join(root, "build-web/game/site"));
const runs = Number(process.argv[3] || 5);
const puppeteer = createRequire(path.join(root, "tests/web/package.json"))("puppeteer-core");

const mb = (bytes) => (bytes / 1e6).toFixed(2) + " MB";
let raw = 0;
let packed = 0;
for (const name of ["index.html", "quorvel.js", "quorvel.wasm", "quorvel.data"]) {
  const bytes = fs.readFileSync(path.join(site, name));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`${name.padEnd(14)} ${mb(bytes.length).padStart(10)}  gzip ${mb(gz).padStart(10)}`);
}
console.log(`${"download".padEnd(14)} ${mb(raw).padStart(10)}  gzip ${mb(packed).padStart(10)}`);

const server = spawn("python3", [path.join(root, "scripts/web/serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
let address;
for await (const line of readline.createInterface({ input: server.stdout })) {
  address = line.trim();
  break;
}
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-bench-"));
const args = ["--headless", "--no-first-run", "--disable-background-networking", `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
const times = [];
try {
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    // No cache between runs: each load downloads the whole site, as a first visit does.
    await page.setCacheEnabled(false);
    await page.goto(address);
    await page.waitForFunction("window.quorvelFailed || window.quorvelFirstPicture", { timeout: 60000 });
    const failed = await page.evaluate(() => window.quorvelFailed || null);
    if (failed) throw new Error(`the page failed: ${failed}`);
    times.push(await page.evaluate(() => window.quorvelFirstPicture));
    await page.close();
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
times.sort((a, b) => a - b);
console.log(`first picture  median ${(times[Math.floor(times.length / 2)] / 1000).toFixed(2)} s over ${runs} loads (${times.map((t) => (t / 1000).toFixed(2)).join(", ")})`);
