// The browser build played in Debian's headless Chromium (through puppeteer-core), as a player
// would: the page is served from 127.0.0.1, the game draws in WebGL2 what the native build
// draws, touches reach its buttons, the bot plays level 1 through, a reload keeps the progress,
// a second tab is refused, and no page logs an error or a warning.
//   node browser_test.mjs --site build-web/game/app --native build/app/firecrew
// Prints one line per check and "N passed, N failed"; exits 1 when any check fails.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { comparePictures, decodePng } from './png.mjs';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) => {
  if (arg.startsWith('--')) pairs.push([arg.slice(2), all[i + 1]]);
  return pairs;
}, []));
const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const site = path.resolve(args.site || path.join(root, 'build-web/game/app'));
const nativeGame = path.resolve(args.native || path.join(root, 'build/app/firecrew'));
const chromium = args.chromium || '/usr/bin/chromium';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'firecrew-web-test-'));

// The phone-shaped viewport of the native window's default size, so the two pictures match.
const VIEW = { width: 540, height: 1170 };
// The screenshot's game time and seed, for both builds.
const SHOT_AT = 6;
const SEED = 7;
// Tolerance of the picture comparison: the two builds draw with different GL drivers (Mesa
// llvmpipe and SwiftShader), so edges and gradients differ a little, but a missing or moved
// object, a wrong colour or an empty picture does not pass.
const MAX_MEAN_DIFFERENCE = 4;    // mean absolute channel difference, 0-255
const MAX_FAR_SHARE = 0.02;       // share of pixels with a channel differing by more than 64

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function startServer() {
  const server = spawn('python3', [path.join(root, 'scripts/web_server.py'), site, '--port', '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = seen.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (match) resolve(match[1]);
    });
    server.on('exit', (code) => reject(new Error('the server stopped with status ' + code)));
  });
  return { server, address };
}

// A page whose console problems are kept: errors, failed loads and the game's warnings.
const openPages = new Set();
async function openPage(browser, problems) {
  const page = await browser.newPage();
  openPages.add(page);
  page.once('close', () => openPages.delete(page));
  await page.setViewport({ ...VIEW, deviceScaleFactor: 1, hasTouch: true });
  page.on('console', (message) => {
    // Chromium's own notice about the audio node SDL 2.26 plays through, not the game's.
    if (message.text().startsWith('The ScriptProcessorNode is deprecated')) return;
    if (message.type() === 'error' || message.type() === 'warn' || message.type() === 'warning') {
      problems.push(message.type() + ': ' + message.text());
    }
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('requestfailed', (request) => problems.push('failed to load ' + request.url()));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(response.status() + ' for ' + response.url());
  });
  return page;
}

async function waitFor(page, test, what, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await page.evaluate(test).catch(() => undefined);
    if (value) return value;
    if (Date.now() > until) throw new Error('waited ' + seconds + ' s for ' + what);
    await sleep(200);
  }
}

const playLog = (page) => page.evaluate(() => (window.firecrew && window.firecrew.playLog) ? window.firecrew.playLog() : []);

// The game's level_start, once it has logged one.
async function levelStart(page) {
  await waitFor(page, () => window.firecrew && window.firecrew.playLog &&
                window.firecrew.playLog().some((e) => e.event === 'level_start'), 'the level to start', 60);
  return (await playLog(page)).find((e) => e.event === 'level_start');
}

// The stored record, as the desktop's --export-save writes it.
async function exportRecord(page, address) {
  await page.goto(address + '?nosw=1&export=1&download=0');
  await waitFor(page, () => window.firecrew && window.firecrew.exitStatus !== null, 'the export', 60);
  const result = await page.evaluate(() => ({ status: window.firecrew.exitStatus, text: window.firecrew.exported }));
  if (result.status !== 0 || !result.text) throw new Error('the export failed with status ' + result.status);
  return JSON.parse(result.text).record;
}

function nativeScreenshot() {
  const file = path.join(scratch, 'native.png');
  const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1400x24', nativeGame,
                                     '--screenshot', file, '--at', String(SHOT_AT), '--seed', String(SEED),
                                     '--window', VIEW.width + 'x' + VIEW.height,
                                     '--data-dir', path.join(scratch, 'native-data')],
                        { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8', timeout: 120000 });
  if (run.status !== 0) throw new Error('the native screenshot failed: ' + (run.stderr || run.error));
  return decodePng(fs.readFileSync(file));
}

// Where a tap lands, as a share of the viewport: the HUD is laid out for this shape.
const at = (x, y) => [Math.round(x * VIEW.width), Math.round(y * VIEW.height)];
const SPEED_BUTTON = at(0.83, 0.92);
const SETTINGS_BUTTON = at(0.9, 0.045);
const SOUND_SWITCH = at(0.67, 0.43);
const SETTINGS_CLOSE = at(0.5, 0.629);  // in the middle: the browser has no Quit button
const SETTINGS_EXPORT = at(0.317, 0.566);
const SETTINGS_IMPORT = at(0.683, 0.566);

const checks = [];
const check = (name, body) => checks.push({ name, body });

check('the page draws level 1 in WebGL2 as the native build does', async ({ browser, address, problems }) => {
  const page = await openPage(browser, problems);
  await page.goto(address + `?nosw=1&seed=${SEED}&shot=${SHOT_AT}`);
  await waitFor(page, () => window.firecrew && window.firecrew.ended, 'the screenshot', 120);
  const webgl2 = await page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    return !!gl && gl instanceof WebGL2RenderingContext && !gl.isContextLost();
  });
  if (!webgl2) throw new Error('the canvas has no WebGL2 context');
  const shot = await page.evaluate(() => window.firecrew.shot);
  if (!shot) throw new Error('the game wrote no screenshot (did the level load?)');
  const web = decodePng(Buffer.from(shot, 'base64'));
  fs.writeFileSync(path.join(scratch, 'web.png'), Buffer.from(shot, 'base64'));
  const native = nativeScreenshot();
  const d = comparePictures(web, native);
  const figures = `mean difference ${d.mean.toFixed(2)}, ${(d.farShare * 100).toFixed(2)} % of pixels far apart`;
  if (!d.sameSize) throw new Error(`sizes differ: ${web.width}x${web.height} and ${native.width}x${native.height}`);
  if (d.mean > MAX_MEAN_DIFFERENCE || d.farShare > MAX_FAR_SHARE) {
    throw new Error(`the pictures differ (${figures}; pictures in ${scratch})`);
  }
  await page.close();
  return figures;
});

check('touches buy an upgrade and switch the sound off in the settings, and a reload keeps both',
      async ({ browser, address, problems }) => {
  const page = await openPage(browser, problems);
  await page.goto(address + '?nosw=1&playlog=1');
  const start = await levelStart(page);
  // Money comes in as the crew delivers; the first Speed upgrade costs what the button says.
  await waitFor(page, () => {
    const log = window.firecrew.playLog();
    const last = log.filter((e) => 'balance' in e).pop();
    return last && last.balance >= 100;
  }, 'money for the Speed upgrade', 90);
  await page.touchscreen.tap(...SPEED_BUTTON);
  await waitFor(page, () => window.firecrew.playLog().some((e) => e.event === 'purchase' && e.upgrade === 'Speed'),
                'the purchase of Speed after a tap on its button', 10);
  await page.touchscreen.tap(...SETTINGS_BUTTON);
  await sleep(1500);  // the popup slides in
  await page.screenshot({ path: path.join(scratch, 'settings.png') });
  await page.touchscreen.tap(...SOUND_SWITCH);
  await sleep(800);
  await page.touchscreen.tap(...SETTINGS_CLOSE);
  await sleep(500);
  // The reload hides the page first: the game pauses and saves, as on a phone.
  await page.reload();
  const again = await levelStart(page);
  if (again.speed !== start.speed + 1) throw new Error(`Speed is level ${again.speed} after the reload, was ${start.speed} before the purchase`);
  const record = await exportRecord(page, address);
  if (!record.soundState || record.soundState.value !== 1) throw new Error('the sound switch was not stored off: ' + JSON.stringify(record.soundState));
  await page.close();
});

check('a second tab says the game is open in another tab and touches nothing', async ({ browser, address, problems }) => {
  const first = await openPage(browser, problems);
  await first.goto(address + '?nosw=1&playlog=1');
  await levelStart(first);
  const second = await openPage(browser, problems);
  await second.goto(address + '?nosw=1&playlog=1');
  await waitFor(second, () => window.firecrew && window.firecrew.refused, 'the second tab to be refused', 10);
  const seen = await second.evaluate(() => ({ started: window.firecrew.started, text: document.getElementById('status').textContent }));
  if (seen.started) throw new Error('the second tab started the game');
  if (!/open in another tab/.test(seen.text)) throw new Error('the second tab says: ' + seen.text);
  await second.close();
  await first.close();
});

check('the bot plays level 1 through and the next level survives a reload', async ({ browser, address, problems }) => {
  const page = await openPage(browser, problems);
  await page.goto(address + `?nosw=1&headless=1&autoplay=1&seed=${SEED}&seconds=400&playlog=1`);
  await waitFor(page, () => window.firecrew && window.firecrew.exitStatus !== null, 'the bot to finish', 240);
  const status = await page.evaluate(() => window.firecrew.exitStatus);
  if (status !== 0) throw new Error('the bot\'s run ended with status ' + status);
  const log = await playLog(page);
  if (!log.some((e) => e.event === 'level_cleared' && e.level === 1)) throw new Error('level 1 was not cleared');
  await page.evaluate(() => window.firecrew.saved());
  await page.goto(address + '?nosw=1&playlog=1');
  const start = await levelStart(page);
  if (start.level < 2) throw new Error('after the reload the game is at level ' + start.level);
  await page.close();
});

// The desktop game, headless, on its own data folder: status and stderr.
function nativeRun(...options) {
  const run = spawnSync(nativeGame, options, { encoding: 'utf8', timeout: 120000 });
  if (run.status !== 0) throw new Error(`native ${options.join(' ')} failed: ${run.stderr || run.error}`);
  return run;
}
const values = (record) => Object.fromEntries(Object.entries(record).map(([key, entry]) => [key, entry.value]));

check('a save file moves both ways between the browser and the desktop', async ({ browser, address, problems }) => {
  const page = await openPage(browser, problems);
  // The browser's save, exported, becomes the desktop's record.
  const fromBrowser = await exportRecord(page, address);
  const browserFile = path.join(scratch, 'browser-save.json');
  fs.writeFileSync(browserFile, await page.evaluate(() => window.firecrew.exported));
  const desktop = path.join(scratch, 'desktop-data');
  nativeRun('--import-save', browserFile, '--data-dir', desktop);
  const desktopFile = path.join(scratch, 'desktop-save.json');
  nativeRun('--export-save', desktopFile, '--data-dir', desktop);
  const onDesktop = JSON.parse(fs.readFileSync(desktopFile, 'utf8')).record;
  if (JSON.stringify(values(onDesktop)) !== JSON.stringify(values(fromBrowser))) {
    throw new Error('the desktop holds ' + JSON.stringify(values(onDesktop)) + ', the browser had ' + JSON.stringify(values(fromBrowser)));
  }
  // A desktop save from further on is uploaded in the browser and replaces its record.
  const further = path.join(scratch, 'further-data');
  nativeRun('--headless', '--autoplay', '--seconds', '700', '--seed', String(SEED), '--data-dir', further);
  const furtherFile = path.join(scratch, 'further-save.json');
  nativeRun('--export-save', furtherFile, '--data-dir', further);
  const expected = values(JSON.parse(fs.readFileSync(furtherFile, 'utf8')).record);
  await page.goto(address + '?nosw=1&import=1');
  const input = await page.waitForSelector('input[type=file]');
  await input.uploadFile(furtherFile);
  await waitFor(page, () => window.firecrew.exitStatus !== null, 'the import', 60);
  if ((await page.evaluate(() => window.firecrew.exitStatus)) !== 0) throw new Error('the browser refused the desktop\'s save');
  await page.evaluate(() => window.firecrew.saved());
  const imported = values(await exportRecord(page, address));
  for (const key of ['gamelevel', 'moneyTotal', 'levelSpeed', 'levelStreng', 'levelWorker', 'numItemRobbed']) {
    if (imported[key] !== expected[key]) throw new Error(`after the import ${key} is ${imported[key]}, the file holds ${expected[key]}`);
  }
  await page.close();
});

check('the settings\' Export save downloads the record and Import save brings a picked file in',
      async ({ browser, address, problems }) => {
  const page = await openPage(browser, problems);
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const openSettings = async () => {
    await page.goto(address + '?nosw=1&playlog=1');
    await levelStart(page);
    await page.touchscreen.tap(...SETTINGS_BUTTON);
    await sleep(1500);  // the popup slides in
  };
  await openSettings();
  await page.screenshot({ path: path.join(scratch, 'settings-transfer.png') });
  await page.touchscreen.tap(...SETTINGS_EXPORT);
  const downloaded = path.join(downloads, 'firecrew-save.json');
  const until = Date.now() + 60000;
  while (!fs.existsSync(downloaded)) {
    if (Date.now() > until) throw new Error('a tap on Export save downloaded nothing');
    await sleep(200);
  }
  await sleep(300);
  const file = JSON.parse(fs.readFileSync(downloaded, 'utf8'));
  const stored = await exportRecord(page, address);
  if (JSON.stringify(values(file.record)) !== JSON.stringify(values(stored))) {
    throw new Error('the download holds ' + JSON.stringify(values(file.record)) + ', the record is ' + JSON.stringify(values(stored)));
  }
  const importThrough = async (picked) => {
    await openSettings();
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), page.touchscreen.tap(...SETTINGS_IMPORT)]);
    await chooser.accept([picked]);
    await waitFor(page, () => window.firecrew && window.firecrew.exitStatus !== null, 'the import', 60);
    return page.evaluate(() => ({ status: window.firecrew.exitStatus, line: document.getElementById('status').textContent }));
  };
  // A damaged file is refused with its line, and the record stays as it was.
  const bad = path.join(scratch, 'bad-save.json');
  fs.writeFileSync(bad, '{"format": "firecrew-save", "record": ');
  const refused = await importThrough(bad);
  if (refused.status === 0 || !refused.line.includes('/import.json:')) throw new Error('a damaged file was not refused: ' + JSON.stringify(refused));
  problems.splice(0, problems.length, ...problems.filter((p) => !p.includes('/import.json:')));  // the refusal's own line
  // (The few seconds played before the tap change the money, not the progress.)
  const kept = values(await exportRecord(page, address));
  for (const key of ['gamelevel', 'levelSpeed', 'levelStreng', 'levelWorker']) {
    if (kept[key] !== values(stored)[key]) throw new Error(`after a refused import ${key} is ${kept[key]}, was ${values(stored)[key]}`);
  }
  // A good file, a desktop save, becomes the record.
  const desktop = path.join(scratch, 'picked-data');
  nativeRun('--headless', '--autoplay', '--seconds', '60', '--seed', String(SEED), '--data-dir', desktop);
  const good = path.join(scratch, 'picked-save.json');
  nativeRun('--export-save', good, '--data-dir', desktop);
  const expected = values(JSON.parse(fs.readFileSync(good, 'utf8')).record);
  const accepted = await importThrough(good);
  if (accepted.status !== 0) throw new Error('the picked file was refused: ' + accepted.line);
  await page.evaluate(() => window.firecrew.saved());
  const imported = values(await exportRecord(page, address));
  for (const key of ['gamelevel', 'moneyTotal', 'levelSpeed', 'levelStreng', 'levelWorker']) {
    if (imported[key] !== expected[key]) throw new Error(`after the import ${key} is ${imported[key]}, the file holds ${expected[key]}`);
  }
  await page.close();
});

check('the service worker serves the game offline after the first visit', async ({ browser, address, problems }) => {
  const page = await openPage(browser, problems);
  await page.goto(address + '?playlog=1');
  await waitFor(page, () => navigator.serviceWorker.controller !== null, 'the service worker to take the page', 60);
  await levelStart(page);
  await page.setOfflineMode(true);
  await page.reload();
  await levelStart(page);
  await page.setOfflineMode(false);
  await page.close();
});

async function main() {
  if (!fs.existsSync(path.join(site, 'firecrew.wasm'))) throw new Error('no browser build in ' + site + ' (scripts/web_build.sh)');
  const { server, address } = await startServer();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--mute-audio',
           '--autoplay-policy=user-gesture-required'],
    userDataDir: path.join(scratch, 'profile'),
  });
  let passed = 0, failed = 0;
  try {
    for (const { name, body } of checks) {
      const problems = [];
      const began = Date.now();
      try {
        const note = await body({ browser, address, problems });
        if (problems.length) throw new Error('the page logged: ' + problems.join(' | '));
        passed++;
        console.log(`ok - ${name} (${((Date.now() - began) / 1000).toFixed(1)} s${note ? '; ' + note : ''})`);
      } catch (error) {
        failed++;
        console.log(`FAIL - ${name}: ${error.message}`);
        for (const page of [...openPages]) await page.close().catch(() => {});
        openPages.clear();
      }
    }
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(`${passed} passed, ${failed} failed`);
  if (failed === 0) fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log('FAIL - browser test: ' + error.message);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
