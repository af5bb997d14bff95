// The browser version end to end, in Debian's Chromium: the page as a player meets it, keys
// pressed as a keyboard presses them, the screens probed on the page's own canvas.
import assert from 'node:assert/strict';
import test from 'node:test';

import {launch, oneRunRanking, pixel, press, rankingRowFilled, rankingShown, same, session,
        titleWithLevel, waitForCanvas} from './browser.mjs';

// Pixels of `colour` in x0..x1-1, y0..y1-1 with black within three pixels to the side: the
// glyphs of an outlined banner.
function bannerPixels(rgba, colour, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      if (!same(pixel(rgba, x, y), colour)) continue;
      for (let d = 1; d <= 3; ++d) {
        if (same(pixel(rgba, x - d, y), [0, 0, 0]) || same(pixel(rgba, x + d, y), [0, 0, 0])) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

const white = [255, 255, 255];
const countdownDigit = (rgba) => bannerPixels(rgba, white, 165, 54, 245, 174) > 100;
// Only "Ｇｏ!" reaches left of the digits' banner.
const goBanner = (rgba) => bannerPixels(rgba, white, 102, 54, 160, 174) > 100;
const gameOverBanner = (rgba) => bannerPixels(rgba, [255, 0, 0], 80, 100, 341, 148) > 100;


test('a game from the title through a run given up and back', async (t) => {
  const {page, url, problems} = await session(t);
  await page.goto(url);

  await t.test('the title appears with level 5', async () => {
    await waitForCanvas(page, 'the title', titleWithLevel(5));
  });
  await t.test('Right raises the level to 6', async () => {
    await press(page, 'ArrowRight');
    await waitForCanvas(page, 'icon 6', titleWithLevel(6));
  });
  await t.test('F2 shows the ranking, with every place empty', async () => {
    await press(page, 'F2');
    const rgba = await waitForCanvas(page, 'the ranking', rankingShown);
    for (let n = 1; n <= 20; ++n) assert.equal(rankingRowFilled(rgba, n), false, `place ${n}`);
  });
  await t.test('any key returns to the title', async () => {
    await press(page, 'KeyX');
    await waitForCanvas(page, 'the title again', titleWithLevel(6));
  });
  await t.test('F1 starts a run and the countdown banners appear', async () => {
    await press(page, 'F1');
    await waitForCanvas(page, 'a countdown digit', countdownDigit);
    await waitForCanvas(page, '"Ｇｏ!"', goBanner);
  });
  await t.test('a run left to its clock puts about one frame a second, not one a tick', async () => {
    await page.waitForTimeout(1500);  // "Ｇｏ!" gone: only the clock moves
    await page.evaluate(() => {
      const proto = CanvasRenderingContext2D.prototype;
      const put = proto.putImageData;
      window.kyuPuts = 0;
      proto.putImageData = function(...args) {
        ++window.kyuPuts;
        return put.apply(this, args);
      };
    });
    await page.waitForTimeout(3000);
    const puts = await page.evaluate(() => window.kyuPuts);
    // 3 s hold 3 or 4 turns of the seconds; 30 ticks a second would be 90 puts.
    assert.ok(puts >= 1 && puts <= 6, `${puts} puts in 3 s`);
  });
  await t.test('Esc after "Ｇｏ!" shows the game-over banner', async () => {
    await press(page, 'Escape');
    await waitForCanvas(page, 'the game-over banner', gameOverBanner);
  });
  await t.test('the title returns after the wait', async () => {
    await waitForCanvas(page, 'the title after the game over', titleWithLevel(6));
  });
  assert.deepEqual(problems, []);
});

test('a ranking kept in the browser survives a reload and a restart of the browser', async (t) => {
  const {page, url, profile, context} = await session(t);
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  await page.evaluate((b64) => localStorage.setItem('kyu/data.dat', b64), oneRunRanking());

  const rankingShowsTheRun = async (what) => {
    await waitForCanvas(page, `the title (${what})`, titleWithLevel(5));
    await press(page, 'F2');
    const rgba = await waitForCanvas(page, `the ranking (${what})`, rankingShown);
    assert.equal(rankingRowFilled(rgba, 1), true, `place 1 shows the run (${what})`);
    assert.equal(rankingRowFilled(rgba, 2), false, `place 2 stays empty (${what})`);
  };
  await page.reload();
  await rankingShowsTheRun('after a reload');

  await context.close();
  const again = await launch(profile);
  try {
    await again.page.goto(url);
    await waitForCanvas(again.page, 'the title after the restart', titleWithLevel(5));
    await press(again.page, 'F2');
    const rgba = await waitForCanvas(again.page, 'the ranking after the restart', rankingShown);
    assert.equal(rankingRowFilled(rgba, 1), true, 'place 1 shows the run after a restart');
  } finally {
    await again.context.close();
  }
});

test('errors show in the dialog, in Japanese', async (t) => {
  const cases = [
    {
      what: 'a sheet that cannot be fetched ends the game',
      prepare: (page) => page.route('**/gra.bmp', (r) => r.fulfill({status: 404, body: ''})),
      message: /gra\.bmp/,
      goesOn: false,
    },
    {
      what: 'a memory image that cannot be fetched ends the game',
      prepare: (page) => page.route('**/kyu.wasm', (r) => r.fulfill({status: 404, body: ''})),
      message: /kyu\.wasm/,
      goesOn: false,
    },
    {
      what: 'a ranking cut short in storage is reported, and the game starts',
      prepare: (page) => page.addInitScript(() => {
        if (!sessionStorage.getItem('kyu-test-once')) {
          sessionStorage.setItem('kyu-test-once', '1');
          localStorage.setItem('kyu/data.dat', btoa('short'));
        }
      }),
      message: /ファイルの末尾以降を読み込みました/,
      goesOn: true,
    },
  ];
  for (const c of cases) {
    await t.test(c.what, async (t2) => {
      const {page, url} = await session(t2);
      await c.prepare(page);
      await page.goto(url);
      await page.locator('#error').waitFor({state: 'visible'});
      assert.match(await page.locator('#error-message').textContent(), c.message);
      assert.match(await page.locator('#error').textContent(), /キュー - エラー/);
      await page.locator('#error button').click();
      await page.locator('#error').waitFor({state: 'hidden'});
      if (c.goesOn) {
        await waitForCanvas(page, 'the title', titleWithLevel(5));
      } else {
        assert.equal(await page.locator('#ended').isVisible(), true);
        assert.equal(await page.locator('#screen').isVisible(), false);
      }
    });
  }
});

test('the browser keeps its own action for keys the game does not use', async (t) => {
  const {page, url} = await session(t);
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  await page.evaluate(() => {
    window.kyuPrevented = [];
    addEventListener('keydown', (e) => kyuPrevented.push(`${e.code}:${e.defaultPrevented}`));
  });
  // The ranking's F2 last: on the title every other key here only rewrites the level number.
  const cases = [
    ['KeyA', false], ['Space', false], ['Tab', false], ['Control+KeyL', false],
    ['ArrowDown', true], ['Numpad8', true], ['Shift+Numpad8', true], ['Period', true],
    ['BracketLeft', true], ['F2', true],
  ];
  for (const [key] of cases) await press(page, key);
  const seen = await page.evaluate(() => kyuPrevented);
  const expected = [];
  for (const [key, prevented] of cases) {
    const parts = key.split('+');
    for (const part of parts.slice(0, -1)) expected.push(`${part}Left:false`);
    expected.push(`${parts.at(-1)}:${prevented}`);
  }
  assert.deepEqual(seen, expected);
});

test('Esc on the title ends the game', async (t) => {
  const {page, url, problems} = await session(t);
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  await press(page, 'Escape');
  await page.locator('#ended').waitFor({state: 'visible'});
  assert.equal(await page.locator('#screen').isVisible(), false);
  await press(page, 'F1');
  assert.deepEqual(problems, []);
});

test('the page shows the game centred, in whole device pixels per game pixel', async (t) => {
  const cases = [
    {viewport: {width: 800, height: 600}, scale: 1, cssWidth: 576},
    {viewport: {width: 1400, height: 1000}, scale: 1, cssWidth: 1152},
    {viewport: {width: 1920, height: 1400}, scale: 1, cssWidth: 1728},
    {viewport: {width: 800, height: 600}, scale: 2, cssWidth: 576},
    {viewport: {width: 1000, height: 800}, scale: 1.5, cssWidth: 768},
  ];
  for (const c of cases) {
    await t.test(`${c.viewport.width} x ${c.viewport.height} at ${c.scale}`, async (t2) => {
      const {page, url} = await session(t2, {viewport: c.viewport, deviceScaleFactor: c.scale});
      await page.goto(url);
      const box = await page.locator('#screen').boundingBox();
      // Layout works in 1/64 CSS pixels, so a size of whole device pixels can be off by that.
      const near = (a, b, what, slack = 1 / 64) =>
        assert.ok(Math.abs(a - b) <= slack, `${what}: ${a} for ${b}`);
      near(box.width, c.cssWidth, 'width');
      near(box.height, c.cssWidth * 416 / 576, 'height');
      const perPixel = Math.round(box.width * c.scale / 576);
      near(box.width * c.scale, 576 * perPixel, 'whole device pixels across', c.scale / 64);
      near(box.height * c.scale, 416 * perPixel, 'whole device pixels down', c.scale / 64);
      if (box.width <= c.viewport.width) {
        assert.ok(Math.abs(box.x - (c.viewport.width - box.width) / 2) <= 1, 'centred');
      }
      const rendering = await page.locator('#screen').evaluate((e) => getComputedStyle(e).imageRendering);
      assert.equal(rendering, 'pixelated');
      assert.match(await page.locator('#hint').textContent(), /キーボード/);
    });
  }
});
