// The page around the game: it fits any window in whole device pixels where it can, starts a
// new game after the last one ended, and installs itself to play offline.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import test from 'node:test';

import {canvasPixels, height, oneRunRanking, pixel, press, rankingRowFilled, same, session,
        siteDir, titleWithLevel, waitForCanvas, width} from './browser.mjs';
import {readPng} from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

async function layout(page) {
  return page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const screen = document.getElementById('screen');
    return {
      screen: box('screen'), hint: box('hint'), innerWidth, innerHeight,
      scrollHeight: document.documentElement.scrollHeight,
      rendering: getComputedStyle(screen).imageRendering,
    };
  });
}

// The canvas lies inside the window and the hint nowhere over it.
function assertWholeGameVisible(l, what) {
  const s = l.screen;
  const slack = 1 / 64;
  assert.ok(s.left >= -slack && s.top >= -slack, `${what}: canvas starts at ${s.left}, ${s.top}`);
  assert.ok(s.right <= l.innerWidth + slack && s.bottom <= l.innerHeight + slack,
            `${what}: canvas ends at ${s.right}, ${s.bottom} in ${l.innerWidth} x ${l.innerHeight}`);
  assert.ok(Math.abs(s.width / s.height - width / height) < 0.01, `${what}: aspect ${s.width / s.height}`);
  assert.ok(l.hint.top >= s.bottom - slack, `${what}: hint at ${l.hint.top} over the canvas to ${s.bottom}`);
}

test('in a window too small for one device pixel per game pixel the whole game shows, shrunk',
     async (t) => {
  const cases = [
    {viewport: {width: 640, height: 360}, scale: 1},
    {viewport: {width: 400, height: 300}, scale: 1},
    {viewport: {width: 360, height: 640}, scale: 1},
  ];
  for (const c of cases) {
    await t.test(`${c.viewport.width} x ${c.viewport.height}`, async (t2) => {
      const {page, url} = await session(t2, {viewport: c.viewport, deviceScaleFactor: c.scale});
      await page.goto(url);
      await waitForCanvas(page, 'the title', titleWithLevel(5));
      const l = await layout(page);
      assertWholeGameVisible(l, 'shrunk');
      // As large as the window lets it be, one side touching the window's edges.
      assert.ok(Math.abs(l.screen.width - c.viewport.width) < 1 ||
                Math.abs(l.screen.height - c.viewport.height) < 1,
                `fills one side: ${l.screen.width} x ${l.screen.height}`);
      assert.equal(l.rendering, 'auto', 'smoothed when shrunk');
      // The hint is a scroll away, and the page scrolls to it.
      assert.ok(l.scrollHeight > l.innerHeight, 'the page scrolls');
      await page.locator('#hint').scrollIntoViewIfNeeded();
      assert.equal(await page.locator('#hint').isVisible(), true);
    });
  }
});

test('the scale is recomputed when the window changes size', async (t) => {
  const {page, url} = await session(t, {viewport: {width: 640, height: 360}});
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  assert.ok((await layout(page)).screen.width < width);
  await page.setViewportSize({width: 1280, height: 800});
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 576);
  const l = await layout(page);
  assert.equal(l.rendering, 'pixelated');
  assert.ok(l.hint.top >= l.screen.bottom && l.hint.bottom <= l.innerHeight, 'the hint in view below');
  await page.setViewportSize({width: 640, height: 360});
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().height <= 360);
  assertWholeGameVisible(await layout(page), 'shrunk again');
});

// Each game pixel must be an n x n block of device pixels of the canvas's own colour, in a
// screenshot of the window: a part of a pixel, a blur or an offset breaks the blocks.
test('at a whole scale each game pixel is a square of whole device pixels on the screen',
     async (t) => {
  const cases = [
    {viewport: {width: 1280, height: 800}, scale: 1, n: 1},
    {viewport: {width: 1280, height: 800}, scale: 2, n: 3},
    {viewport: {width: 640, height: 360}, scale: 2, n: 1},
    {viewport: {width: 1000, height: 800}, scale: 1.5, n: 2},
  ];
  for (const c of cases) {
    await t.test(`${c.viewport.width} x ${c.viewport.height} at ${c.scale}`, async (t2) => {
      const {page, url} = await session(t2, {viewport: c.viewport, deviceScaleFactor: c.scale});
      await page.goto(url);
      const canvas = await waitForCanvas(page, 'the title', titleWithLevel(5));
      const l = await layout(page);
      assert.ok(Math.abs(l.screen.width * c.scale - width * c.n) <= c.scale / 64,
                `${l.screen.width} CSS pixels across for ${c.n} device pixels a game pixel`);
      assert.ok(Math.abs(l.screen.height * c.scale - height * c.n) <= c.scale / 64,
                `${l.screen.height} CSS pixels down`);
      assert.equal(l.rendering, 'pixelated');
      assertWholeGameVisible(l, 'whole');

      const shot = readPng(await page.screenshot());
      assert.equal(shot.width, Math.round(c.viewport.width * c.scale));
      // Where the canvas lies to the device pixel is the compositor's rounding: look near the
      // layout's position for the one where the blocks match.
      const mismatches = (x0, y0) => {
        let wrong = 0;
        // Across the logo's edges and the level band's icons, the title's sharpest detail.
        for (const [gx0, gy0, gx1, gy1] of [[130, 60, 330, 100], [100, 320, 300, 360]]) {
          for (let gy = gy0; gy < gy1; ++gy) {
            for (let gx = gx0; gx < gx1; ++gx) {
              const want = pixel(canvas, gx, gy);
              for (let dy = 0; dy < c.n; ++dy) {
                for (let dx = 0; dx < c.n; ++dx) {
                  const i = ((y0 + gy * c.n + dy) * shot.width + x0 + gx * c.n + dx) * 4;
                  if (want.some((v, k) => Math.abs(v - shot.rgba[i + k]) > 2)) ++wrong;
                }
              }
            }
          }
        }
        return wrong;
      };
      const x = Math.round(l.screen.left * c.scale), y = Math.round(l.screen.top * c.scale);
      let fewest = Infinity;
      for (let dy = -1; dy <= 1; ++dy) {
        for (let dx = -1; dx <= 1; ++dx) fewest = Math.min(fewest, mismatches(x + dx, y + dy));
      }
      assert.equal(fewest, 0, 'device pixels unlike their game pixel where the canvas fits best');
    });
  }
});

// The hint waits for the page's face instead of being set in a system face first, and for the
// title's first frame, which its layout would hold back; its place is kept meanwhile, so the
// canvas does not move under the title when it comes. Without the face it shows all the same.
test('the hint is set in the page\'s face after the title, in the place kept for it, and shows without it', async (t) => {
  await t.test('with the face', async (t2) => {
    const {page, url, problems} = await session(t2);
    // Where the canvas stands as the title is first shown and as the hint is laid out.
    await page.addInitScript(() => {
      window.kyuCanvasAt = {};
      const mark = performance.mark.bind(performance);
      performance.mark = (name, ...rest) => {
        const at = document.getElementById('screen')?.getBoundingClientRect().toJSON();
        window.kyuCanvasAt[name] = at && {left: at.left, top: at.top, width: at.width};
        return mark(name, ...rest);
      };
    });
    await page.goto(url);
    await waitForCanvas(page, 'the title', titleWithLevel(5));
    await page.waitForFunction(() => performance.getEntriesByName('kyu-hint').length > 0);
    const seen = await page.evaluate(() => ({
      hint: performance.getEntriesByName('kyu-hint')[0]?.startTime,
      title: performance.getEntriesByName('kyu-title')[0]?.startTime,
      canvasAt: window.kyuCanvasAt,
      text: getComputedStyle(document.querySelector('#hint p')).fontFamily,
      keys: getComputedStyle(document.querySelector('#hint kbd')).fontFamily,
      face: [...document.fonts].find((f) => f.family === 'KyuGothic')?.status,
      // The face's backslash: how much further right its ink lies at the bottom than at the
      // top, well above zero for a backslash, about zero for the yen sign of Japanese faces.
      lean: (() => {
        const c = document.createElement('canvas');
        c.width = c.height = 64;
        const ctx = c.getContext('2d', {willReadFrequently: true});
        ctx.font = '48px KyuGothic';
        ctx.fillStyle = '#fff';
        ctx.fillText('\\', 8, 48);
        const a = ctx.getImageData(0, 0, 64, 64).data;
        const middle = (y0, y1) => {
          let sum = 0, ink = 0;
          for (let y = y0; y < y1; ++y) {
            for (let x = 0; x < 64; ++x) {
              sum += a[(y * 64 + x) * 4 + 3] * x;
              ink += a[(y * 64 + x) * 4 + 3];
            }
          }
          return sum / ink;
        };
        return middle(40, 52) - middle(14, 24);
      })(),
    }));
    assert.ok(seen.hint > seen.title, `hint laid out at ${seen.hint} ms, title at ${seen.title} ms`);
    assert.deepEqual(seen.canvasAt['kyu-hint'], seen.canvasAt['kyu-title'],
                     'the canvas where it stood under the title');
    assert.match(seen.text, /^KyuGothic,/);
    assert.match(seen.keys, /^KyuGothic,/, 'the keys in the page\'s face too');
    assert.ok(seen.lean > 6, `the face draws \\ as a backslash, not as ¥ (lean ${seen.lean})`);
    assert.equal(seen.face, 'loaded');
    assert.equal(await page.locator('#hint').isVisible(), true);
    assert.deepEqual(problems, []);
  });
  await t.test('without it', async (t2) => {
    const {page, url} = await session(t2);
    await page.route('**/kyu-gothic.woff2', (r) => r.fulfill({status: 404, body: ''}));
    await page.goto(url);
    await page.locator('#error').waitFor({state: 'visible'});
    assert.match(await page.locator('#error-message').textContent(), /kyu-gothic\.woff2/);
    assert.equal(await page.locator('#hint').isVisible(), true);
  });
});

// What the page asks for before its scripts run is what the game takes up: each file fetched
// once, no preload left unused or missed for a request of another kind.
test('the files the page preloads are the ones the game takes up, each fetched once', async (t) => {
  const {page, url, problems} = await session(t);
  const warnings = [];
  page.on('console', (m) => { if (/preload/i.test(m.text())) warnings.push(m.text()); });
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  // Chromium names a preload still unused some 3 s after the load.
  await page.waitForTimeout(3500);
  const fetched = await page.evaluate(
      () => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname));
  for (const file of ['kyu.js', 'kyu.wasm', 'kyu-gothic.woff2']) {
    assert.equal(fetched.filter((p) => p === '/' + file).length, 1, `${file} in ${fetched}`);
  }
  assert.deepEqual(warnings, []);
  assert.deepEqual(problems, []);
});

// A program that does not come is reported and the game ended; the button asks for it again.
test('a program that cannot be fetched is reported, and the button fetches it anew', async (t) => {
  const {page, url} = await session(t);
  await page.route('**/kyu.js', (r) => r.fulfill({status: 404, body: ''}));
  await page.goto(url);
  await page.locator('#error').waitFor({state: 'visible'});
  assert.match(await page.locator('#error-message').textContent(), /"kyu\.js" を読み込めません/);
  await page.locator('#error button').click();
  await page.locator('#ended').waitFor({state: 'visible'});
  await page.unroute('**/kyu.js');
  await page.locator('#restart').click();
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  assert.equal(await page.evaluate(() => document.querySelectorAll('script[src="kyu.js"]').length), 1,
               'the failed script gave way to the new one');
});

test('after Esc on the title a button starts the game again, without a reload', async (t) => {
  const {page, url, problems} = await session(t);
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  await page.evaluate((b64) => {
    localStorage.setItem('kyu/data.dat', b64);
    window.kyuSamePage = true;
  }, oneRunRanking());

  for (const round of [1, 2]) {
    await press(page, 'Escape');
    await page.locator('#ended').waitFor({state: 'visible'});
    assert.equal(await page.locator('#screen').isVisible(), false);
    // The button has the focus, so the keyboard alone starts the next game.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    await page.evaluate(() => { window.kyuTitleShownMs = undefined; });
    if (round === 1) await page.keyboard.press('Enter');
    else await page.locator('#restart').click();
    await page.waitForFunction(() => window.kyuTitleShownMs !== undefined, null, {timeout: 15000});
    await waitForCanvas(page, `the title again (${round})`, titleWithLevel(5));
    assert.equal(await page.locator('#ended').isVisible(), false);
    assert.equal(await page.evaluate(() => window.kyuSamePage), true, 'the same page, not reloaded');
    // One game takes the keys: a key from an ended one too would move the level twice.
    await press(page, 'ArrowRight');
    await waitForCanvas(page, `level 6 (${round})`, titleWithLevel(6));
    await page.waitForTimeout(200);
    assert.equal(titleWithLevel(6)(await canvasPixels(page)), true, 'still level 6');
    await press(page, 'F2');
    const rgba = await waitForCanvas(page, 'the ranking', (p) => same(pixel(p, 3, 3), [255, 255, 255]));
    assert.equal(rankingRowFilled(rgba, 1), true, 'the new game reads the kept ranking');
    await press(page, 'KeyX');
    await waitForCanvas(page, 'the title', titleWithLevel(6));
    await press(page, 'ArrowLeft');
    await waitForCanvas(page, 'level 5', titleWithLevel(5));
  }
  assert.deepEqual(problems, []);
});

const siteFiles = ['index.html', 'kyu.js', 'kyu.wasm', 'gra.bmp', 'data.dat', 'kyu-gothic.woff2',
                   'kyu-32.png', 'kyu-64.png', 'kyu-128.png', 'kyu-192.png', 'kyu-512.png',
                   'kyu.webmanifest'];

async function installed(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

async function cachedFiles(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      out[name] = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    }
    return out;
  });
}

test('the server sends the manifest, the worker and the icons with their types', async (t) => {
  const {url} = await session(t);
  const cases = [
    ['kyu.webmanifest', /^application\/manifest\+json/],
    ['sw.js', /^text\/javascript/],
    ['kyu-32.png', /^image\/png$/],
    ['kyu-128.png', /^image\/png$/],
  ];
  for (const [file, type] of cases) {
    const response = await fetch(url + file);
    assert.equal(response.status, 200, file);
    assert.match(response.headers.get('content-type'), type, file);
  }
  const manifest = await (await fetch(url + 'kyu.webmanifest')).json();
  assert.equal(manifest.name, 'キュー');
  assert.equal(manifest.short_name, 'キュー');
  assert.equal(manifest.display, 'standalone');
  assert.ok(manifest.start_url);
  const sizes = [];
  for (const icon of manifest.icons) {
    const png = readPng(Buffer.from(await (await fetch(new URL(icon.src, url))).arrayBuffer()));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    sizes.push(icon.sizes);
  }
  assert.deepEqual(sizes, ['32x32', '64x64', '128x128', '192x192', '512x512']);
});

test('the tab shows the game\'s figure', async (t) => {
  const {page, url} = await session(t);
  await page.goto(url);
  const icons = await page.evaluate(() =>
      [...document.querySelectorAll('link[rel="icon"]')].map((l) => [l.href, l.sizes.value]));
  assert.equal(icons.length, 3);
  for (const [href, size] of icons) {
    const png = readPng(Buffer.from(await (await fetch(href)).arrayBuffer()));
    assert.equal(`${png.width}x${png.height}`, size, href);
    const colours = new Set();
    for (let i = 0; i < png.rgba.length; i += 4) colours.add(png.rgba.readUInt32BE(i));
    assert.ok(colours.size > 4, `${href} shows a figure, not a plain square`);
  }
});

test('a second visit with the network gone shows the title and plays', async (t) => {
  const {page, url, context, server, problems} = await session(t);
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  await installed(page);
  const cached = await cachedFiles(page);
  const names = Object.keys(cached);
  assert.equal(names.length, 1, `one cache: ${names}`);
  assert.match(names[0], /^kyu-[0-9a-f]{16}$/);
  assert.deepEqual(cached[names[0]], [...siteFiles].sort());

  await context.setOffline(true);
  server.closeAllConnections();
  server.close();
  await page.goto(url + '?second-visit');
  await waitForCanvas(page, 'the title offline', titleWithLevel(5));
  await press(page, 'ArrowRight');
  await waitForCanvas(page, 'level 6 offline', titleWithLevel(6));
  await press(page, 'F1');
  await waitForCanvas(page, 'the first frame of a run offline', (p) => !titleWithLevel(6)(p));
  assert.deepEqual(problems, []);
});

test('a new build\'s worker replaces the old cache', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kyu-site-'));
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  fs.cpSync(siteDir, dir, {recursive: true});
  const {page, url} = await session(t, {}, dir);
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  await installed(page);
  const before = Object.keys(await cachedFiles(page));

  fs.appendFileSync(path.join(dir, 'index.html'), '<!-- the next build -->\n');
  fs.rmSync(path.join(dir, 'index.html.gz'));
  const stamp = path.resolve(here, '../stamp-worker.sh');
  execFileSync('bash', [stamp, dir], {stdio: 'pipe'});
  await page.reload();
  await waitForCanvas(page, 'the title of the next build', titleWithLevel(5));
  // The new worker takes over once the page has all its files, and drops the old cache: it
  // fetches every file of the site first, slow on a machine busy with other builds.
  const end = Date.now() + 90000;
  let after = before;
  while (Date.now() < end) {
    after = Object.keys(await cachedFiles(page));
    if (after.length === 1 && after[0] !== before[0]) break;
    await page.waitForTimeout(100);
  }
  assert.equal(after.length, 1, `one cache left: ${after}`);
  assert.notEqual(after[0], before[0], 'a new version');
  const page2 = await page.context().newPage();
  await page2.goto(url);
  assert.match(await page2.evaluate(() => fetch('index.html').then((r) => r.text())), /the next build/);
});
