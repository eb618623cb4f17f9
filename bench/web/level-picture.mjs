// A level's picture in headless Chromium against the native window's picture of the same level,
// measured in one run, round after round, so both meet the same load on the machine:
//   native  build/quorvel --scene LEVEL --input assets/input/level-LEVEL.txt --frame-times FILE
//           in a 1280x720 window on the display this runs in (xvfb-run gives one): each picture
//           from the input poll through the steps and the drawing to glFinish
//   page    the same level and script in headless Chromium at 1280x720, one step a picture,
//           `frame-times`: each picture from the animation frame's start until the browser's GL
//           has drawn it (a one-pixel read waits for it), and of that the page's own share
// The page runs once with each software GL Chromium offers without a GPU: SwiftShader (its
// default), ANGLE on Mesa's llvmpipe through EGL (headless), and through GLX on the display.
// Pictures of the first frame (the load) are left out. Prints medians, p99s and page / native.
// Usage: xvfb-run -a -s "-screen 0 1280x720x24" node bench/web/level-picture.mjs [SITE] [ROUNDS] [LEVEL]
//        (SITE build-web/game/site, ROUNDS 3, LEVEL level4; QUORVEL the native program)
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = path.resolve(process.argv[2] || path.join(root, "build-web/game/site"));
const rounds = Number(process.argv[3] || 3);
const level = process.argv[4] || "level4";
const native = path.resolve(process.env.QUORVEL || path.join(root, "build/quorvel"));
const puppeteer = createRequire(path.join(root, "tests/web/package.json"))("puppeteer-core");
const seconds = 16;
const script = `input/level-${level}.txt`;

if (!process.env.DISPLAY) {
  console.error("level-picture: the native window needs a display; run this under xvfb-run (see the usage line)");
  process.exit(2);
}
for (const file of [path.join(site, "quorvel.wasm"), native, path.join(root, "assets", script)]) {
  if (!fs.existsSync(file)) {
    console.error(`level-picture: no ${file}`);
    process.exit(2);
  }
}

const gls = [
  { name: "SwiftShader", args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"] },
  { name: "llvmpipe EGL", args: ["--ignore-gpu-blocklist", "--use-angle=gl-egl"] },
  { name: "llvmpipe GLX", args: ["--ozone-platform=x11", "--ignore-gpu-blocklist", "--use-gl=angle", "--use-angle=gl"] },
];

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-level-picture-"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const p99 = (values) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.99) - 1];

function NativePictures() {
  const times = path.join(scratch, "native.txt");
  execFileSync(native, ["--scene", level, "--input", path.join(root, "assets", script), "--frames", String(seconds * 60 + 1),
    "--window", "1280x720", "--frame-times", times, "--data-dir", fs.mkdtempSync(path.join(scratch, "data-"))], { stdio: "ignore" });
  return fs.readFileSync(times, "utf8").split("\n").filter((l) => l && !l.startsWith("#"))
    .map((l) => l.split(" ").map(Number)).filter(([frame]) => frame > 1).map(([, , ms]) => ms);
}

async function PagePictures(address, gl) {
  const args = ["--headless", "--no-first-run", "--disable-background-networking", `--user-data-dir=${fs.mkdtempSync(path.join(scratch, "profile-"))}`, ...gl.args];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args, protocolTimeout: 300000 });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await page.goto(`${address}?scene=${level}&input=${script}&seconds=${seconds}&speed=1&frame-times`);
    await page.waitForFunction("window.quorvelFailed || (window.Module && Module.quorvelOver)", { timeout: 240000, polling: 500 });
    const run = await page.evaluate(() => {
      const probe = document.createElement("canvas").getContext("webgl2");
      const info = probe && probe.getExtension("WEBGL_debug_renderer_info");
      return { failed: window.quorvelFailed || null, times: window.quorvelFrameTimes || [],
        renderer: info ? probe.getParameter(info.UNMASKED_RENDERER_WEBGL) : "?" };
    });
    if (run.failed) return { failed: run.failed };
    const kept = run.times.filter(([frame]) => frame > 1);
    return { renderer: run.renderer, ms: kept.map((t) => t[2]), own: kept.map((t) => t[3]) };
  } finally {
    await browser.close();
  }
}

const server = spawn("python3", [path.join(root, "scripts/web/serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
let address;
for await (const line of readline.createInterface({ input: server.stdout })) {
  address = line.trim();
  break;
}
const ratios = new Map(gls.map((gl) => [gl.name, []]));
try {
  for (let round = 1; round <= rounds; ++round) {
    const nativeMs = NativePictures();
    const nativeMedian = median(nativeMs);
    console.log(`round ${round}: native window  median ${nativeMedian.toFixed(2)} ms  p99 ${p99(nativeMs).toFixed(2)} ms  (${nativeMs.length} pictures)`);
    for (const gl of gls) {
      const page = await PagePictures(address, gl);
      if (page.failed) {
        console.log(`  page, ${gl.name.padEnd(12)} no WebGL 2 here: ${page.failed}`);
        continue;
      }
      const ratio = median(page.ms) / nativeMedian;
      ratios.get(gl.name).push(ratio);
      console.log(`  page, ${gl.name.padEnd(12)} median ${median(page.ms).toFixed(2)} ms  p99 ${p99(page.ms).toFixed(2)} ms` +
        `  page's own ${median(page.own).toFixed(2)} ms  ${ratio.toFixed(2)}x  (${page.ms.length} pictures; ${page.renderer})`);
    }
  }
} finally {
  server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
}
for (const [name, values] of ratios) {
  if (values.length) console.log(`${name.padEnd(12)} page / native median ${median(values).toFixed(2)}x over ${values.length} rounds (${values.map((v) => v.toFixed(2)).join(", ")})`);
}
