// What the browser tests share: the built page served on 127.0.0.1, Debian's Chromium driven
// by playwright-core, keys by their KeyboardEvent code, and reading the game's canvas.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';

import {startServer} from '../server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteDir = process.env.KYU_WEB_SITE ?? path.resolve(here, '../../build/web/site');
const framesDir = process.env.KYU_WEB_FRAMES ?? path.resolve(here, '../../build/web/frames');
export const width = 576;
export const height = 416;

export async function serveSite(dir = siteDir) {
  if (!fs.existsSync(path.join(dir, 'kyu.wasm'))) {
    throw new Error(`no built page in ${dir}: run web/build.sh first`);
  }
  const server = await startServer(dir);
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

function chromiumPath() {
  if (process.env.KYU_CHROMIUM) return process.env.KYU_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
}

export function freshProfile() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'kyu-chromium-'));
}

const launchOptions = () => ({
  executablePath: chromiumPath(),
  headless: true,
  // Chromium's sandbox cannot start as root; playwright then passes --no-sandbox.
  chromiumSandbox: process.getuid() !== 0,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

// The page's errors and console errors, as they come.
export function watch(page) {
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  return problems;
}

// A browser on `profile`, a user-data folder: the same folder again is the same browser
// restarted, with its storage.
export async function launch(profile, contextOptions = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    ...launchOptions(),
    viewport: {width: 800, height: 600},
    deviceScaleFactor: 1,
    ...contextOptions,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {context, page, problems: watch(page)};
}

// A fresh browser on the served site, closed with the test `t`.
export async function session(t, contextOptions, dir = siteDir) {
  const profile = freshProfile();
  const {server, url} = await serveSite(dir);
  const browser = await launch(profile, contextOptions);
  t.after(async () => {
    await browser.context.close();
    server.closeAllConnections();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  return {...browser, url, profile, server};
}

// Keys the driver's US layout lacks, sent as Chromium's input would send them.
const extraKeys = {IntlRo: {key: '\\', keyCode: 226}};

export async function press(page, name) {
  const extra = extraKeys[name];
  if (!extra) return page.keyboard.press(name);
  const cdp = await page.context().newCDPSession(page);
  const event = {code: name, key: extra.key, windowsVirtualKeyCode: extra.keyCode};
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', text: extra.key, ...event});
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
  await cdp.detach();
}

// The game's canvas as RGBA bytes, as the page shows it.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

export function pixel(rgba, x, y) {
  const i = (y * width + x) * 4;
  return [rgba[i], rgba[i + 1], rgba[i + 2]];
}

// Place n of the ranking (1..20) shows a run: its time's units are navy, where an empty
// place shows only gray.
export function rankingRowFilled(rgba, n) {
  for (let y = 18 * n + 6; y < 18 * n + 22; ++y) {
    for (let x = 316; x < 460; ++x) {
      const [r, g, b] = pixel(rgba, x, y);
      if (b > r + 60 && b > g + 60) return true;
    }
  }
  return false;
}

export const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const gray = [128, 128, 128];
const white = [255, 255, 255];

// The ranking's screen: white around its table, the black heading.
export const rankingShown = (rgba) => same(pixel(rgba, 3, 3), white) &&
                                      same(pixel(rgba, 570, 300), white) &&
                                      same(pixel(rgba, 100, 21), [0, 0, 0]);

// Icon n (1..10) of the level display on the title's gray band.
function iconShown(rgba, n) {
  for (let y = 324; y < 356; ++y) {
    for (let x = 32 * n + 87; x < 32 * n + 119; ++x) {
      if (!same(pixel(rgba, x, y), gray)) return true;
    }
  }
  return false;
}

export function titleWithLevel(level) {
  return (rgba) => same(pixel(rgba, 2, 330), gray) && same(pixel(rgba, 573, 350), gray) &&
                   iconShown(rgba, level) && (level === 10 || !iconShown(rgba, level + 1));
}

// Waits until `test` holds for the canvas, reading it every few frames.
export async function waitForCanvas(page, what, test, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const rgba = await canvasPixels(page);
    if (test(rgba)) return rgba;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

// A ranking file: place 1 a run of level 7 in 12345 hundredths, the rest empty.
export function oneRunRanking() {
  const bytes = Buffer.alloc(160);
  bytes.writeInt32LE(12345, 0);
  for (let k = 1; k < 20; ++k) bytes.writeInt32LE(-1, 80 + 4 * k);
  bytes.writeInt32LE(7, 80);
  return bytes.toString('base64');
}

// A game's seed, its steps up to each goal and after the last, and each goal's level and time.
export function readGoals(n) {
  const file = path.join(framesDir, `goals-${n}.txt`);
  if (!fs.existsSync(file)) throw new Error(`no ${file}: run kyu-frames first (web/test.sh does)`);
  const parts = [[]];
  const goals = [];
  let seed;
  for (const [op, ...args] of fs.readFileSync(file, 'utf8').trim().split('\n').map((l) => l.split(' '))) {
    if (op === 'seed') seed = args[0];
    if (op === 'key') parts.at(-1).push(['key', args[0]]);
    if (op === 'tick') parts.at(-1).push(['tick', Number(args[0])]);
    if (op === 'goal') {
      goals.push([Number(args[0]), Number(args[1])]);
      parts.push([]);
    }
  }
  return {seed, parts, goals};
}

// The page of a seeded game whose ticks the test gives, once its program runs.
export async function openGame(page, url, seed) {
  await page.goto(`${url}?seed=${seed}&ticks=manual`);
  await page.waitForFunction(() => window.Module && Module.calledRun);
}

// Plays `steps` (as readGoals gives them) on the page in one go: the keys as key-down events of
// the document, which the game takes as it takes the keyboard's (the runs use keys without
// modifiers), and the ticks.
export function playSteps(page, steps) {
  return page.evaluate((list) => {
    const keyOf = {Numpad5: 'Clear', Space: ' '};
    for (const [op, arg] of list) {
      if (op === 'tick') {
        Module._KyuTick(arg);
      } else {
        document.dispatchEvent(new KeyboardEvent('keydown',
            {code: arg, key: keyOf[arg] ?? arg, bubbles: true, cancelable: true}));
      }
    }
  }, steps);
}

// The page's ファイルに保存: the file's name and its text.
export async function saveReplay(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#replay-save')]);
  const text = fs.readFileSync(await download.path(), 'utf8');
  return {name: download.suggestedFilename(), text};
}

// The places of a stored ranking that hold a run (of level 1 or more), as [level, time].
export function runsOf(base64) {
  const bytes = Buffer.from(base64 ?? '', 'base64');
  const runs = [];
  for (let k = 0; k < 20 && bytes.length === 160; ++k) {
    const level = bytes.readInt32LE(80 + 4 * k);
    if (level > 0) runs.push([level, bytes.readInt32LE(4 * k)]);
  }
  return runs;
}
