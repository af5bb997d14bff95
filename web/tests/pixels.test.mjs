// The same keys, ticks and seed give the same frames in the browser as on the headless back
// end, pixel for pixel outside the text, whose glyphs each rasteriser draws its own way. The
// session (title, ranking, a climb to the goal with keys of all three blocks, a run given up)
// and its frames come from build/web/frames, written by web/host's kyu-frames.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import {fileURLToPath} from 'node:url';

import {canvasPixels, freshProfile, height, launch, press, serveSite, width} from './browser.mjs';
import {writePng} from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const framesDir = process.env.KYU_WEB_FRAMES ?? path.resolve(here, '../../build/web/frames');

function readScript() {
  const file = path.join(framesDir, 'script.txt');
  if (!fs.existsSync(file)) throw new Error(`no ${file}: run kyu-frames first (web/test.sh does)`);
  return fs.readFileSync(file, 'utf8').trim().split('\n').map((line) => line.split(' '));
}

// The pixels outside the text that differ, with the first few named for the report.
function compare(browser, expected, mask) {
  const wrong = [];
  for (let i = 0; i < width * height; ++i) {
    if (mask[i]) continue;
    const o = 4 * i;
    if (browser[o] === expected[o] && browser[o + 1] === expected[o + 1] &&
        browser[o + 2] === expected[o + 2]) {
      continue;
    }
    wrong.push(i);
  }
  const at = (i) => {
    const hex = (b, o) => [...b.subarray(4 * o, 4 * o + 3)].map((v) => v.toString(16).padStart(2, '0')).join('');
    return `(${i % width}, ${Math.floor(i / width)}) #${hex(browser, i)} for #${hex(expected, i)}`;
  };
  return {count: wrong.length, first: wrong.slice(0, 5).map(at)};
}

// Plays the script on the page, calling `onShot(stem, name)` at each shot; stops early when
// that returns false.
async function replay(page, script, onShot) {
  for (const [op, ...args] of script) {
    if (op === 'key') await press(page, args[0]);
    if (op === 'tick') await page.evaluate((n) => Module._KyuTick(n), Number(args[0]));
    if (op === 'expose') await page.evaluate(() => Module._KyuExpose());
    if (op === 'shot' && (await onShot(args[0], args.slice(1).join(' '))) === false) return;
  }
}

async function openSession(t, script, prepare = async () => {}) {
  const seed = script.find(([op]) => op === 'seed')[1];
  const profile = freshProfile();
  const {server, url} = await serveSite();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.context.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  await prepare(browser.page);
  await browser.page.goto(`${url}?seed=${seed}&ticks=manual`);
  await browser.page.waitForFunction(() => window.Module && Module.calledRun);
  return browser;
}

test('the browser draws the headless frames of a whole session, outside the text', async (t) => {
  const script = readScript();
  const {page, problems} = await openSession(t, script);
  const failures = [];
  let shots = 0;
  await replay(page, script, async (stem, what) => {
    ++shots;
    const browser = await canvasPixels(page);
    const expected = fs.readFileSync(path.join(framesDir, `${stem}.rgba`));
    const mask = fs.readFileSync(path.join(framesDir, `${stem}.mask`));
    const result = compare(browser, expected, mask);
    if (result.count > 0) {
      writePng(path.join(framesDir, `${stem}-browser.png`), browser, width, height);
      writePng(path.join(framesDir, `${stem}-headless.png`), expected, width, height);
      failures.push(`${stem} (${what}): ${result.count} pixels differ, first ${result.first.join(', ')}`);
    }
    if (what === 'goal') {
      // The ranking is in the browser's storage as soon as the goal's key press is over.
      const stored = await page.evaluate(() => localStorage.getItem('kyu/data.dat'));
      const kept = fs.readFileSync(path.join(framesDir, 'data.dat')).toString('base64');
      if (stored !== kept) failures.push(`storage right after the goal holds ${stored}, not ${kept}`);
    }
  });
  assert.ok(shots > 20, `the session has its shots (${shots})`);
  assert.deepEqual(failures, [], `frames differ (browser and headless PNGs in ${framesDir})`);
  assert.deepEqual(problems, []);
});

test('a goal whose ranking the browser refuses to keep is reported, not passed over', async (t) => {
  const script = readScript();
  const refuse = (page) => page.addInitScript(() => {
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  });
  const {page} = await openSession(t, script, refuse);
  let reached = false;
  await replay(page, script, async (stem, what) => {
    if (what !== 'goal') return true;
    reached = true;
    return false;
  });
  assert.ok(reached, 'the session reaches the goal');
  await page.locator('#error').waitFor({state: 'visible'});
  assert.match(await page.locator('#error-message').textContent(), /ブラウザーの保存領域がいっぱいです/);
});
