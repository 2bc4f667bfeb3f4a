// The browser build's figures, each a ratio measured within one run in the same browser
// (Debian's chromium, headless, SwiftShader): see bench/README.md.
//   bash bench/web_bench.sh   (builds what it needs, then runs this)
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const puppeteer = (await import(require.resolve('puppeteer-core'))).default;
const site = path.join(root, 'build-web/game/app');
const bare = path.join(root, 'build-web/bench');
const nativeGame = path.join(root, 'build/app/firecrew');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'firecrew-web-bench-'));
const VIEW = { width: 540, height: 1170 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

function serve(folder) {
  const server = spawn('python3', [path.join(root, 'scripts/web_server.py'), folder, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = seen.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve({ server, address: m[1] });
    });
  });
}

// Every animation-frame callback's main-thread time, for whatever page runs them.
const countBusy = () => {
  const original = window.requestAnimationFrame.bind(window);
  window.busyFrames = [];
  window.requestAnimationFrame = (callback) => original((t) => {
    const start = performance.now();
    callback(t);
    window.busyFrames.push([start, performance.now() - start]);
  });
};

async function page(browser, url) {
  const p = await browser.newPage();
  await p.setViewport({ ...VIEW, deviceScaleFactor: 1 });
  await p.evaluateOnNewDocument(countBusy);
  await p.goto(url);
  return p;
}
async function firstFrame(p) {
  for (let i = 0; i < 600; i++) {
    const t = await p.evaluate(() => window.firecrew && window.firecrew.firstFrameMs);
    if (t) return t;
    await sleep(100);
  }
  throw new Error('no first frame');
}
// The median busy time of the frames drawn between `from` and `to` ms after the first frame.
async function steadyBusy(p, from, to) {
  const first = await firstFrame(p);
  await sleep(to);
  return median(await p.evaluate((a, b) => window.busyFrames.filter(([t]) => t >= a && t < b).map(([, d]) => d), first + from, first + to));
}

async function headlessSeconds(browser, address, seconds) {
  const p = await page(browser, address + `?nosw=1&headless=1&autoplay=1&seed=7&seconds=${seconds}`);
  await p.evaluate(() => { window.firecrew.began = performance.now(); });
  const began = await p.evaluate(() => performance.now());
  for (;;) {
    const status = await p.evaluate(() => window.firecrew.exitStatus);
    if (status !== null && status !== undefined) break;
    await sleep(20);
  }
  const elapsed = (await p.evaluate(() => performance.now())) - began;
  await p.close();
  return elapsed;
}
function nativeSeconds(seconds) {
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  const start = process.hrtime.bigint();
  const run = spawnSync(nativeGame, ['--headless', '--autoplay', '--seed', '7', '--seconds', String(seconds), '--data-dir', dir]);
  if (run.status !== 0) throw new Error('native run failed');
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const gzipBytes = (file) => zlib.gzipSync(fs.readFileSync(file)).length;

async function main() {
  const figures = [];
  // 1. Bytes before the first frame: everything the page loads before it draws, gzipped.
  const files = ['index.html', 'shell.js', 'firecrew.js', 'firecrew.wasm', 'firecrew.data'];
  const raw = files.reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);
  const gz = files.reduce((n, f) => n + gzipBytes(path.join(site, f)), 0);
  const wasmGz = gzipBytes(path.join(site, 'firecrew.wasm'));
  const dataGz = gzipBytes(path.join(site, 'firecrew.data'));
  figures.push(['bytes before the first frame, gzipped', `${(gz / 1e6).toFixed(2)} MB (wasm ${(wasmGz / 1e6).toFixed(2)}, content ${(dataGz / 1e6).toFixed(2)}; ${(raw / 1e6).toFixed(2)} MB as stored)`,
                `${(gz / 2.5e6).toFixed(2)} x the 2.5 MB goal`]);

  const game = await serve(site);
  const barePages = await serve(bare);
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--mute-audio'],
    userDataDir: path.join(scratch, 'profile') });
  try {
    // 2. Navigation to the first frame, game and bare SDL2 + WebGL2 page, three times each.
    const gameFirst = [], bareFirst = [];
    let busy = 0;
    for (let i = 0; i < 3; i++) {
      const g = await page(browser, game.address + '?nosw=1');
      gameFirst.push(await firstFrame(g));
      // 3. A steady frame of level 1 (4 to 8 s after the first frame: the level is on screen).
      if (i === 2) busy = await steadyBusy(g, 4000, 8000);
      await g.close();
      const b = await page(browser, barePages.address + 'bare.html');
      bareFirst.push(await firstFrame(b));
      await b.close();
    }
    // ... against a bare WebGL2 clear of the same size, from its second second to its fifth.
    const c = await page(browser, barePages.address + 'clear.html');
    await sleep(5000);
    const clearBusy = median(await c.evaluate(() => window.busyFrames.filter(([t]) => t >= 1000).map(([, d]) => d)));
    await c.close();
    const gf = median(gameFirst), bf = median(bareFirst);
    figures.push(['navigation to the first frame', `${gf.toFixed(0)} ms, bare SDL2 + WebGL2 page ${bf.toFixed(0)} ms`, `${(gf / bf).toFixed(2)} x (goal 1.5)`]);
    figures.push(['a steady frame of level 1, main-thread busy time', `${busy.toFixed(2)} ms, bare WebGL2 clear ${clearBusy.toFixed(3)} ms`, `${(busy / clearBusy).toFixed(1)} x (goal 2)`]);

    // 4. The engine step: 300 s minus 30 s of headless autoplay (the start cancels out).
    const steps = (300 - 30) * 60;
    const web = ((await headlessSeconds(browser, game.address, 300)) - (await headlessSeconds(browser, game.address, 30))) / steps;
    const native = (nativeSeconds(300) - nativeSeconds(30)) / steps;
    figures.push(['engine step per frame (headless autoplay)', `${(web * 1000).toFixed(1)} us, native ${(native * 1000).toFixed(1)} us`, `${(web / native).toFixed(2)} x (goal 1.5)`]);
  } finally {
    await browser.close();
    game.server.kill();
    barePages.server.kill();
  }
  for (const [what, value, ratio] of figures) console.log(`${what}: ${value}: ${ratio}`);
  fs.rmSync(scratch, { recursive: true, force: true });
}

main().catch((error) => { console.error('web bench: ' + error.message); process.exit(1); });
