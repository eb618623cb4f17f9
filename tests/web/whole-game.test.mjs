// Plays the browser build in headless Chromium with the whole-game input script and checks it
// against the native headless program: the same level trace and preferences, the same state
// digest after every frame (the page's recording replayed natively with --replay-check), pictures
// that are not blank, and preferences that a reload finds in the browser's storage.
//   SITE     the built site (default build-web/game/site; scripts/web.sh --build makes it)
//   QUORVEL  the native program (default build/quorvel)
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = path.resolve(process.env.SITE || path.join(root, "build-web/game/site"));
const native = path.resolve(process.env.QUORVEL || path.join(root, "build/quorvel"));
const script = "input/whole-game.txt";
const seconds = 165;
// Frames whose pictures are checked: the opening menu, a level in play, the end screen.
const probeFrames = [60, 3000, 9650];

let server;
let browser;
let address;
const temporary = [];

function scratch(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  temporary.push(dir);
  return dir;
}

async function startServer() {
  server = spawn("python3", [path.join(root, "scripts/web/serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = readline.createInterface({ input: server.stdout });
  for await (const line of lines) return line.trim();
  throw new Error("the page server did not start");
}

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  const problems = [];
  const messages = [];
  page.on("console", (message) => messages.push(message.text()));
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("response", (reply) => { if (reply.status() >= 400) problems.push(`${reply.status()} ${reply.url()}`); });
  return { page, problems, messages };
}

// Loads the page with these options and waits for the run's end; returns its printed lines.
async function play(query, setup = "") {
  const { page, problems, messages } = await openPage();
  if (setup) await page.evaluateOnNewDocument(setup);
  const started = Date.now();
  await page.goto(address + "?" + query);
  await page.waitForFunction("window.quorvelFailed || (window.Module && Module.quorvelOver)", { timeout: 240000, polling: 200 });
  const result = await page.evaluate(() => ({
    failed: window.quorvelFailed || null,
    lines: window.quorvelOutput.slice(),
    colours: window.quorvelColours || [],
    firstPicture: window.quorvelFirstPicture,
  }));
  result.downloads = await downloadsOf(page);
  // The stored copy is written after the run; a reload must find it.
  await page.waitForFunction("Module._QuorvelStorageIdle() === 1", { timeout: 20000 });
  await page.close();
  result.problems = problems;
  result.messages = messages;
  result.wallSeconds = (Date.now() - started) / 1000;
  return result;
}

// Downloads the page offers, as the page made them: wraps the browser's blob addresses.
const catchDownloads = `window.quorvelBlobs = [];
  const blobs = new Map();
  const make = URL.createObjectURL;
  URL.createObjectURL = (blob) => { const url = make(blob); blobs.set(url, blob); return url; };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.download && blobs.has(this.href)) window.quorvelBlobs.push({ name: this.download, blob: blobs.get(this.href) });
    return click.call(this);
  };`;
const downloadsOf = (page) => page.evaluate(async () => Promise.all((window.quorvelBlobs || []).map(async (d) => ({
  name: d.name, bytes: Array.from(new Uint8Array(await d.blob.arrayBuffer())) }))));
const textOf = (download) => Buffer.from(download.bytes).toString("utf8");

const traceOf = (lines) => lines.filter((l) => l.startsWith("frame "));
// The page's recording replayed by the native program, every frame's state digest compared: its
// output, or the error (a differing frame) thrown.
function replayCheck(downloads) {
  const recordings = downloads.filter((d) => d.name === "quorvel.rec");
  assert.equal(recordings.length, 1, JSON.stringify(downloads.map((d) => d.name)));
  const file = path.join(scratch("quorvel-recording-"), "page.rec");
  fs.writeFileSync(file, textOf(recordings[0]));
  return execFileSync(native, ["--headless", "--input", file, "--replay-check"], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}
const prefsOf = (lines) => lines.filter((l) => /^\S+ (int|float|text) /.test(l));

before(async () => {
  assert.ok(fs.existsSync(path.join(site, "quorvel.wasm")), `no browser build in ${site} (scripts/web.sh --build)`);
  assert.ok(fs.existsSync(native), `no native program at ${native}`);
  address = await startServer();
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${scratch("quorvel-chromium-")}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args, protocolTimeout: 300000 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  for (const dir of temporary) fs.rmSync(dir, { recursive: true, force: true });
});

test("the whole game plays as the native program does, and a reload keeps its preferences", async () => {
  const nativeOut = execFileSync(native, ["--headless", "--input", path.join(root, "assets", script), "--seconds", String(seconds),
    "--trace-levels", "--print-prefs", "--data-dir", scratch("quorvel-native-")], { encoding: "utf8" }).split("\n");

  const probe = `window.quorvelProbe = (frames) => ${JSON.stringify(probeFrames)}.some((f) => frames >= f && frames < f + 8);`;
  const run = await play(`input=${script}&seconds=${seconds}&speed=8&trace-levels&print-prefs&record`, probe + catchDownloads);
  assert.equal(run.failed, null);
  assert.deepEqual(run.problems, []);
  assert.deepEqual(traceOf(run.lines), traceOf(nativeOut));
  assert.deepEqual(prefsOf(run.lines), prefsOf(nativeOut));
  assert.ok(traceOf(run.lines).length > 10, "the trace shows the levels");
  assert.match(replayCheck(run.downloads), new RegExp(`^replay check: ${seconds * 60} frames match`, "m"));

  for (const frame of probeFrames) {
    const seen = run.colours.find((c) => c.frames >= frame && c.frames < frame + 8);
    assert.ok(seen, `a picture near frame ${frame} was checked`);
    assert.ok(seen.colours >= 8, `the picture at frame ${seen.frames} is not blank (${seen.colours} colours)`);
  }

  const reload = await play("seconds=1&print-prefs");
  assert.equal(reload.failed, null);
  // The reload found the stored copy: every value is as the run left it, except the launch
  // counters, which the new launch raised by one (a fresh store would start them again).
  const launchCounters = new Set(["counter", "SystemCounter"]);
  const expected = prefsOf(run.lines).map((line) => {
    const [key, kind, value] = line.split(" ");
    return launchCounters.has(key) ? `${key} ${kind} ${Number(value) + 1}` : line;
  });
  assert.deepEqual(prefsOf(reload.lines), expected);
  console.log(`browser run ${run.wallSeconds.toFixed(1)} s, first picture ${run.firstPicture.toFixed(0)} ms after navigation`);
});

test("a browser without storage plays on in memory and says so once", async () => {
  // As a private window that refuses IndexedDB.
  const run = await play("seconds=1&print-prefs", "Object.defineProperty(window, 'indexedDB', { value: undefined });");
  assert.equal(run.failed, null);
  assert.deepEqual(run.problems, []);
  const said = run.messages.filter((m) => m.startsWith("No browser storage"));
  assert.equal(said.length, 1, run.messages.join("\n"));
  assert.ok(prefsOf(run.lines).some((l) => l.startsWith("SystemCounter int ")), "the preferences live in memory");
});

test("a setting changed during play is stored without the run ending", async () => {
  const { page, problems } = await openPage();
  await page.goto(address);
  await page.waitForFunction("window.quorvelFailed || window.quorvelFirstPicture", { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.quorvelFailed || null), null);
  await page.keyboard.press("m"); // mutes: "audio.muted" 1
  await page.waitForFunction("window.quorvelFailed || Module._QuorvelStorageIdle() === 1", { timeout: 20000 });
  await new Promise((done) => setTimeout(done, 500)); // a frame or two: the write is seen and stored
  await page.waitForFunction("Module._QuorvelStorageIdle() === 1", { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.quorvelFailed || null), null);
  await page.close();
  assert.deepEqual(problems, []);
  const reload = await play("seconds=1&print-prefs");
  assert.ok(prefsOf(reload.lines).includes("audio.muted int 1"), prefsOf(reload.lines).join("\n"));
});

test("a run recorded in the page replays natively and dropped on the page, with the same trace", async () => {
  const record = await play(`input=${script}&seconds=20&speed=8&trace-levels&record`, catchDownloads);
  assert.equal(record.failed, null);
  const recordings = record.downloads.filter((d) => d.name === "quorvel.rec");
  assert.equal(recordings.length, 1, JSON.stringify(record.downloads.map((d) => d.name)));
  const file = path.join(scratch("quorvel-recording-"), "page.rec");
  fs.writeFileSync(file, textOf(recordings[0]));
  const replayed = execFileSync(native, ["--headless", "--input", file, "--trace-levels"], { encoding: "utf8" }).split("\n");
  assert.deepEqual(traceOf(replayed), traceOf(record.lines));
  assert.match(replayCheck(record.downloads), /^replay check: 1200 frames match/m);

  // Dropped on a page at play: the page loads again and plays the file.
  const { page, problems } = await openPage();
  await page.goto(address + "?speed=8&trace-levels");
  await page.waitForFunction("window.quorvelFailed || window.quorvelFirstPicture", { timeout: 60000 });
  const reloaded = page.waitForNavigation();
  await page.evaluate((text) => {
    const files = new DataTransfer();
    files.items.add(new File([text], "page.rec"));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: files, cancelable: true }));
  }, textOf(recordings[0]));
  await reloaded;
  await page.waitForFunction("window.quorvelFailed || (window.Module && Module.quorvelOver)", { timeout: 120000, polling: 200 });
  const dropped = await page.evaluate(() => ({ failed: window.quorvelFailed || null, lines: window.quorvelOutput.slice() }));
  await page.close();
  assert.equal(dropped.failed, null);
  assert.deepEqual(problems, []);
  assert.deepEqual(traceOf(dropped.lines), traceOf(record.lines));
});

test("a screenshot is a PNG download, a share link a new tab, and analytics lines reach the console", async () => {
  const { page, problems, messages } = await openPage();
  await page.evaluateOnNewDocument(`${catchDownloads}
    window.quorvelOpened = [];
    window.open = (address, target) => { window.quorvelOpened.push([address, target]); return null; };`);
  await page.goto(address);
  await page.waitForFunction("window.quorvelFailed || window.quorvelFirstPicture", { timeout: 60000 });
  // The key is taken once the menu has been up a moment: pressed until the picture comes.
  for (let tries = 0; tries < 40 && !(await page.evaluate(() => window.quorvelBlobs.length)); ++tries) {
    await page.keyboard.press("c");
    await new Promise((done) => setTimeout(done, 500));
  }
  const [shot] = await downloadsOf(page);
  // The menu's Twitter button, at its place in the 1280x720 layout.
  for (let tries = 0; tries < 20 && !(await page.evaluate(() => window.quorvelOpened.length)); ++tries) {
    await page.mouse.click(1080, 60);
    await new Promise((done) => setTimeout(done, 500));
  }
  const opened = await page.evaluate(() => window.quorvelOpened);
  await page.close();
  assert.equal(opened.length, 1, JSON.stringify(opened));
  assert.match(opened[0][0], /^https:\/\/twitter\.com\//);
  assert.equal(opened[0][1], "_blank");
  assert.deepEqual(problems, []);
  assert.match(shot.name, /\.png$/);
  assert.deepEqual(shot.bytes.slice(0, 8), [137, 80, 78, 71, 13, 10, 26, 10]);
  assert.ok(messages.some((m) => m.startsWith("analytics ") && m.includes('"session_start"')), messages.join("\n"));
});

test("the browser's language is the game's system language", async () => {
  // A context of its own: no language setting stored by the other tests.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(`Object.defineProperty(navigator, "languages", { get: () => ["zh-TW", "en"] }); ${catchDownloads}`);
  await page.goto(address + "?seconds=1&record");
  await page.waitForFunction("window.quorvelFailed || (window.Module && Module.quorvelOver)", { timeout: 60000 });
  const [recording] = await downloadsOf(page);
  await context.close();
  assert.ok(recording, "the run was recorded");
  assert.ok(textOf(recording).split("\n").includes("# language zh_TW.UTF-8"), textOf(recording).slice(0, 400));
});

test("the advert configuration is fetched from the server the address names, and only then", async () => {
  const asked = [];
  const adServer = http.createServer((request, reply) => {
    asked.push(request.url);
    reply.writeHead(200, { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" });
    reply.end(JSON.stringify({ code: 0, data: { showAdBar: 40, showInterstitial: 30, noAdCount: 2 } }));
  });
  await new Promise((done) => adServer.listen(0, "127.0.0.1", done));
  try {
    const server = `http://127.0.0.1:${adServer.address().port}`;
    const quiet = await play("seconds=3");
    assert.equal(quiet.failed, null);
    assert.deepEqual(asked, []);
    const run = await play(`seconds=3&ad-server=${encodeURIComponent(server)}`);
    assert.equal(run.failed, null);
    assert.ok(asked.length >= 1 && asked[0].startsWith("/ad/show.php?game="), JSON.stringify(asked));
    assert.ok(run.messages.includes("showAdBar = 40, showInterstitial = 30, noAdCount = 2"), run.messages.join("\n"));
  } finally {
    adServer.close();
  }
});

test("the advert configuration follows redirects and refuses a reply over the size cap", async () => {
  const thresholds = (bar) => ({ code: 0, data: { showAdBar: bar, showInterstitial: 30, noAdCount: 2 } });
  const pad = "x".repeat(70 * 1024);  // the reply's cap is 64 KiB
  const adServer = http.createServer((request, reply) => {
    const [, kind, rest] = request.url.match(/^\/([a-z]+)(\/.*)$/);
    const headers = { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" };
    if (kind === "moved") {
      reply.writeHead(302, { ...headers, Location: "/plain" + rest });
      reply.end();
    } else if (kind === "plain") {
      reply.writeHead(200, headers);
      reply.end(JSON.stringify(thresholds(41)));
    } else if (kind === "large") {  // says its size
      reply.writeHead(200, headers);
      reply.end(JSON.stringify({ ...thresholds(42), pad }));
    } else {  // "streamed": chunked, no size given; cut while it arrives
      reply.writeHead(200, headers);
      const text = JSON.stringify({ ...thresholds(43), pad });
      for (let at = 0; at < text.length; at += 8192) reply.write(text.slice(at, at + 8192));
      reply.end();
    }
  });
  await new Promise((done) => adServer.listen(0, "127.0.0.1", done));
  try {
    const base = `http://127.0.0.1:${adServer.address().port}`;
    const cases = [
      { path: "/moved", applied: "showAdBar = 41, showInterstitial = 30, noAdCount = 2" },
      { path: "/large", applied: null },
      { path: "/streamed", applied: null },
    ];
    for (const c of cases) {
      const run = await play(`seconds=3&ad-server=${encodeURIComponent(base + c.path)}`);
      assert.equal(run.failed, null, c.path);
      const applied = run.messages.filter((m) => m.startsWith("showAdBar = "));
      assert.deepEqual(applied, c.applied ? [c.applied] : [], `${c.path}: ${run.messages.join("\n")}`);
      // Refused by the transfer, not read and found wanting (which says so in a line).
      assert.ok(!run.messages.some((m) => m.startsWith("Advert configuration reply not usable")), run.messages.join("\n"));
    }
  } finally {
    adServer.close();
  }
});
