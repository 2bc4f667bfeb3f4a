// The browser build's figures, each a ratio within one run (bash bench/web/run.sh):
//   1. bytes fetched before the first presented frame, gzipped as a server would send them;
//   2. navigation to first presented frame, the game's page ÷ the bare SDL2 + WebGL2 page;
//   3. a steady frame's busy time, the game played by the bot ÷ the bare page clearing, at a
//      phone-shaped viewport and the same drawing-buffer size;
//   4. engine step per frame in the browser ÷ the same program natively.
// Both pages are served by scripts/web_server.py on 127.0.0.1 and alternated over the rounds.
//
//   node bench/web/run.mjs --site DIR --native EXE [--rounds N] [--steady-seconds S] [--port P]
// DIR holds game/ (the built page) and bench/ (bench/web/page.html and the bench programs).
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');

function options() {
  const o = { site: '', native: '', rounds: 3, steadySeconds: 10, port: 0, frames: 12000, seed: 7 };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const [key, value] = [argv[i], argv[i + 1]];
    if (value === undefined) usage();
    if (key === '--site') o.site = path.resolve(value);
    else if (key === '--native') o.native = path.resolve(value);
    else if (key === '--rounds') o.rounds = Math.max(1, parseInt(value, 10) || 1);
    else if (key === '--steady-seconds') o.steadySeconds = Math.max(1, parseFloat(value) || 1);
    else if (key === '--port') o.port = parseInt(value, 10);
    else if (key === '--frames') o.frames = Math.max(1, parseInt(value, 10) || 1);
    else usage();
  }
  if (!o.site || !o.native) usage();
  return o;
}
function usage() {
  console.error('usage: node bench/web/run.mjs --site DIR --native EXE [--rounds N] [--steady-seconds S] [--port P] [--frames N]');
  process.exit(2);
}

const opt = options();
let origin = '';  // once the server says where it listens (port 0: a free one)
// A phone-shaped viewport: 390 x 844 CSS pixels at a device pixel ratio of 2.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const fmt = (x, d = 1) => x.toFixed(d);
const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';

// ---- the server, whose log also shows every request the browser made (service worker included)
const requests = [];
const server = spawn('python3', [path.join(root, 'scripts/web_server.py'), opt.site, '--port', String(opt.port), '--verbose'],
                     { stdio: ['ignore', 'pipe', 'pipe'] });
let serverErr = '';
server.stderr.on('data', (chunk) => {
  for (const line of chunk.toString().split('\n')) {
    const m = /"GET (\S+) HTTP\/[\d.]+" (\d+)/.exec(line);
    if (m) requests.push({ path: m[1].split('?')[0], status: +m[2] });
    else if (line.trim()) serverErr += line + '\n';
  }
});
await new Promise((resolve, reject) => {
  server.stdout.on('data', (chunk) => {
    const m = /serving (http:\/\/[\d.]+:\d+)\//.exec(chunk.toString());
    if (m) { origin = m[1]; resolve(); }
  });
  server.on('exit', (code) => reject(new Error(`web_server.py stopped (${code}): ${serverErr}`)));
});

process.on('exit', () => server.kill());
const browser = await puppeteer.launch({
  executablePath: process.env.FIRECREW_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--no-first-run',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
});
const browserSession = await browser.target().createCDPSession();

// Put in every page before its own scripts. Each animation-frame callback is timed; the first
// one that draws (a clear or a draw call on a WebGL2 context) is the first frame, presented by
// the time the next animation frame starts. The GL calls are watched only until then, so the
// steady frames run the browser's own functions.
function instrument() {
  const rec = window.__bench = { firstStart: null, firstEnd: null, firstPresented: null, counting: false,
                                 frames: 0, busyMs: 0, drew: false };
  const proto = WebGL2RenderingContext.prototype;
  const watched = ['clear', 'drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'blitFramebuffer'];
  const originals = {};
  for (const name of watched) {
    originals[name] = proto[name];
    proto[name] = function (...args) { rec.drew = true; return originals[name].apply(this, args); };
  }
  // When the runtime is ready and main is about to run (the page's Module, hooked as it is set).
  rec.mainAt = null;
  let moduleObject;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return moduleObject; },
    set(value) {
      moduleObject = value;
      if (value && typeof value === 'object' && !value.benchHooked) {
        value.benchHooked = true;
        const before = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function (...args) {
          rec.mainAt = performance.now();
          if (before) before.apply(this, args);
        };
      }
    },
  });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => {
    const start = performance.now();
    rec.drew = false;
    try {
      callback(time);
    } finally {
      const end = performance.now();
      if (rec.firstEnd === null && rec.drew) {
        rec.firstStart = start;
        rec.firstEnd = end;
        for (const name of watched) proto[name] = originals[name];
        raf(() => { rec.firstPresented = performance.now(); });
      }
      if (rec.counting) { rec.frames++; rec.busyMs += end - start; }
    }
  });
}

async function openPage(url) {
  const context = await browser.createBrowserContext();  // its own cold HTTP cache and storage
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument(instrument);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  const startedAt = requests.length;
  await page.goto(origin + url, { waitUntil: 'domcontentloaded' });
  return { context, page, problems, lines, startedAt };
}

async function waitFor(page, test, what, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await page.evaluate(test)) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The file the server answered a URL with (its folder's index.html for a folder).
function servedFile(url) {
  let p = decodeURIComponent(new URL(url).pathname);
  if (p.endsWith('/')) p += 'index.html';
  return path.join(opt.site, p);
}
const gzipCache = new Map();
function sizes(file, encoded) {
  if (!fs.existsSync(file)) return { raw: encoded, gz6: encoded, gz9: encoded };  // an error page
  if (!gzipCache.has(file)) {
    const body = fs.readFileSync(file);
    gzipCache.set(file, { raw: body.length, gz6: zlib.gzipSync(body, { level: 6 }).length,
                          gz9: zlib.gzipSync(body, { level: 9 }).length });
  }
  return gzipCache.get(file);
}

// ---- 1 and 2: a cold first visit to each page, alternated
async function firstFrame(url) {
  const { context, page, problems, startedAt } = await openPage(url);
  try {
    await waitFor(page, () => window.__bench.firstPresented !== null, 'the first frame of ' + url);
    const r = await page.evaluate(() => {
      const b = window.__bench;
      const nav = performance.getEntriesByType('navigation')[0];
      const res = performance.getEntriesByType('resource').map((e) => ({ name: e.name, end: e.responseEnd,
                                                                       encoded: e.encodedBodySize }));
      res.unshift({ name: nav.name, end: nav.responseEnd, encoded: nav.encodedBodySize });
      return { firstEnd: b.firstEnd, firstStart: b.firstStart, presented: b.firstPresented, res, mainAt: b.mainAt,
               canvas: [document.querySelector('canvas').width, document.querySelector('canvas').height] };
    });
    await sleep(1500);  // what else the page fetches right after (a service worker's install)
    r.serverRequests = requests.slice(startedAt);
    r.problems = problems;
    return r;
  } finally {
    await context.close();
  }
}

function bytesBefore(r) {
  const files = r.res.filter((e) => e.end <= r.firstEnd).map((e) => ({ url: new URL(e.name).pathname, encoded: e.encoded,
                                                                         ...sizes(servedFile(e.name), e.encoded) }));
  const total = files.reduce((t, f) => ({ raw: t.raw + f.raw, gz6: t.gz6 + f.gz6, gz9: t.gz9 + f.gz9 }), { raw: 0, gz6: 0, gz9: 0 });
  return { files, total };
}

const GAME = '/game/';
const BARE = (args) => `/bench/page.html?prog=web_bare_page&args=${args}`;
const first = { game: [], bare: [] };
// The browser's first navigation pays for its own start (network service, first renderer):
// one untimed load of each page first, so neither page's first round carries it.
await firstFrame(BARE('--once'));
await firstFrame(GAME);
requests.length = 0;
for (let round = 0; round < opt.rounds; ++round) {
  const order = round % 2 ? ['bare', 'game'] : ['game', 'bare'];
  for (const kind of order) first[kind].push(await firstFrame(kind === 'game' ? GAME : BARE('--once')));
}

console.log('== 1. bytes fetched before the first presented frame (cold first visit, phone viewport)');
const gameBytes = bytesBefore(first.game[0]);
for (const f of [...gameBytes.files].sort((a, b) => b.gz6 - a.gz6)) {
  console.log(`   ${f.url.padEnd(28)} ${mb(f.raw).padStart(9)} raw  ${mb(f.gz6).padStart(9)} gzip -6  ${mb(f.gz9).padStart(9)} gzip -9`);
}
console.log(`   total ${mb(gameBytes.total.raw)} raw, ${mb(gameBytes.total.gz6)} gzip -6, ${mb(gameBytes.total.gz9)} gzip -9 (goal <= 2.5 MB gzipped); ` +
            `bare page ${mb(bytesBefore(first.bare[0]).total.gz6)} gzip -6`);
const answers = {};
for (const q of first.game[0].serverRequests) (answers[q.path] = answers[q.path] || []).push(q.status);
console.log('   the server answered, from navigation to 1.5 s after the first frame: ' +
            Object.entries(answers).map(([p, codes]) => `${p} ${codes.join('+')}`).join(', '));

console.log('== 2. navigation to first presented frame, game page / bare SDL2 + WebGL2 page');
const gameFirst = first.game.map((r) => r.presented);
const bareFirst = first.bare.map((r) => r.presented);
console.log(`   game ${gameFirst.map((x) => fmt(x, 0)).join(' / ')} ms (its first frame's callback ${first.game.map((r) => fmt(r.firstEnd - r.firstStart, 0)).join(' / ')} ms)`);
console.log(`   bare ${bareFirst.map((x) => fmt(x, 0)).join(' / ')} ms (main from ${first.bare.map((r) => r.mainAt === null ? '?' : fmt(r.mainAt, 0)).join(' / ')} ms)`);
for (const r of first.game) {
  const done = (file) => { const e = r.res.find((x) => x.name.endsWith(file)); return e ? fmt(e.end, 0) : '?'; };
  console.log(`   game's parts: firecrew.js in at ${done('firecrew.js')} ms, firecrew.wasm ${done('firecrew.wasm')}, ` +
              `firecrew.data ${done('firecrew.data')}, main from ${r.mainAt === null ? '?' : fmt(r.mainAt, 0)}, ` +
              `first frame from ${fmt(r.firstStart, 0)} to ${fmt(r.firstEnd, 0)}, presented ${fmt(r.presented, 0)}`);
}
console.log(`   ratio of medians ${fmt(median(gameFirst) / median(bareFirst), 2)}x (goal <= 1.5x); canvas ${first.game[0].canvas.join(' x ')}`);

// ---- 3: steady frames
async function processCpu() {
  const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
  const cpu = { renderer: 0, gpu: 0 };
  for (const p of processInfo) {
    if (p.type === 'renderer') cpu.renderer += p.cpuTime;
    else if (p.type === 'GPU') cpu.gpu += p.cpuTime;
  }
  return cpu;
}
async function taskSeconds(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}
async function steady(url, settle) {
  const { context, page, problems } = await openPage(url);
  try {
    await waitFor(page, () => window.__bench.firstPresented !== null, 'the first frame of ' + url);
    await settle(page);
    const session = await page.target().createCDPSession();
    await session.send('Performance.enable');
    const [task0, cpu0] = [await taskSeconds(session), await processCpu()];
    await page.evaluate(() => { window.__bench.counting = true; });
    const t0 = Date.now();
    await sleep(opt.steadySeconds * 1000);
    await page.evaluate(() => { window.__bench.counting = false; });
    const wall = (Date.now() - t0) / 1000;
    const [task1, cpu1] = [await taskSeconds(session), await processCpu()];
    const b = await page.evaluate(() => ({ frames: window.__bench.frames, busyMs: window.__bench.busyMs,
                                            canvas: [document.querySelector('canvas').width, document.querySelector('canvas').height] }));
    const n = Math.max(1, b.frames);
    return { frames: b.frames, fps: b.frames / wall, canvas: b.canvas, problems,
             callbackMs: b.busyMs / n, taskMs: (task1 - task0) * 1000 / n,
             rendererMs: (cpu1.renderer - cpu0.renderer) * 1000 / n, gpuMs: (cpu1.gpu - cpu0.gpu) * 1000 / n };
  } finally {
    await context.close();
  }
}
// The bot plays from the level's start; a few seconds in, it is buying and the crew is at work.
const settleGame = async (page) => {
  await waitFor(page, () => window.firecrew && window.firecrew.started, 'the game to start');
  await sleep(8000);
};
const steadyRuns = { game: [], bare: [] };
let size = null;
for (let round = 0; round < Math.min(opt.rounds, 2); ++round) {
  const game = await steady(GAME + '?autoplay=1&seed=7&nosw=1', settleGame);
  size = game.canvas;
  steadyRuns.game.push(game);
  steadyRuns.bare.push(await steady(BARE(`--size,${size[0]},${size[1]}`), async () => sleep(2000)));
}
console.log(`== 3. a steady frame's busy time, game (bot playing) / bare WebGL2 clear, canvas ${size.join(' x ')}, ${opt.steadySeconds} s windows`);
const line = (s) => `${fmt(s.fps)} fps; callback ${fmt(s.callbackMs, 2)} ms, main thread tasks ${fmt(s.taskMs, 2)} ms, ` +
                    `renderer process CPU ${fmt(s.rendererMs, 2)} ms, GPU process CPU ${fmt(s.gpuMs, 2)} ms per frame`;
steadyRuns.game.forEach((s, i) => console.log(`   game ${line(s)}`) || console.log(`   bare ${line(steadyRuns.bare[i])}`));
const pick = (runs, f) => median(runs.map(f));
for (const [what, f] of [['frame callback', (s) => s.callbackMs], ['main thread tasks', (s) => s.taskMs],
                         ['main thread tasks + GPU process CPU', (s) => s.taskMs + s.gpuMs],
                         ['renderer + GPU process CPU', (s) => s.rendererMs + s.gpuMs]]) {
  console.log(`   ${what}: ${fmt(pick(steadyRuns.game, f) / pick(steadyRuns.bare, f), 2)}x (goal <= 2x)`);
}

// ---- 4: engine step, browser vs native, the same program, level, seed and frames
const stepArgs = ['--frames', String(opt.frames), '--seed', String(opt.seed)];
const parseStep = (text) => {
  const m = /step frames=\d+ .*us_per_step=([\d.]+).*settle_ms=([\d.]+).*play_hash=(\w+)/.exec(text);
  if (!m) throw new Error('no step line in: ' + text);
  return { us: +m[1], settleMs: +m[2], hash: m[3], line: m[0] };
};
async function webStep() {
  const { context, page, lines } = await openPage(`/bench/page.html?prog=web_step_bench&args=${stepArgs.join(',')}`);
  try {
    const end = Date.now() + 300000;
    while (!lines.some((l) => l.startsWith('step ')) && Date.now() < end) await sleep(100);
    return parseStep(lines.find((l) => l.startsWith('step ')) || lines.join('\n'));
  } finally {
    await context.close();
  }
}
const steps = { web: [], native: [] };
for (let round = 0; round < opt.rounds; ++round) {
  steps.native.push(parseStep(execFileSync(opt.native, stepArgs, { env: { ...process.env, FIRECREW_CONTENT: path.join(root, 'content') } }).toString()));
  steps.web.push(await webStep());
}
console.log(`== 4. engine step per frame, level 1 with the bot, seed ${opt.seed}, ${opt.frames} frames`);
console.log(`   browser ${steps.web.map((s) => fmt(s.us, 2)).join(' / ')} us, native ${steps.native.map((s) => fmt(s.us, 2)).join(' / ')} us ` +
            `(the level's first 120 frames, before: browser ${steps.web.map((s) => fmt(s.settleMs, 1)).join(' / ')} ms, ` +
            `native ${steps.native.map((s) => fmt(s.settleMs, 1)).join(' / ')} ms)`);
const same = new Set([...steps.web, ...steps.native].map((s) => s.hash)).size === 1;
console.log(`   best ${fmt(Math.min(...steps.web.map((s) => s.us)) / Math.min(...steps.native.map((s) => s.us)), 2)}x, ` +
            `median ${fmt(median(steps.web.map((s) => s.us)) / median(steps.native.map((s) => s.us)), 2)}x (goal <= 1.5x); ` +
            (same ? 'both played the same game' : 'the plays differ: ' + [...steps.web, ...steps.native].map((s) => s.hash).join(' ')));

const problems = [...first.game, ...first.bare, ...steadyRuns.game, ...steadyRuns.bare].flatMap((r) => r.problems);
if (problems.length) console.log('page errors: ' + [...new Set(problems)].join(' | '));
await browser.close();
server.kill();
