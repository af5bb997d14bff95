// The page on a phone or a tablet, in Chromium's touch emulation: the pad plays a whole run, the
// page keeps still under a flurry of taps, the pad and the picture share the screen, taps and
// clicks on the picture act as its drawn keys, and the pad gives way to a keyboard.
import assert from 'node:assert/strict';
import test from 'node:test';

import {canvasPixels, height, openGame, press, rankingRowFilled, rankingShown, readGoals, runsOf,
        session, titleWithLevel, waitForCanvas, width} from './browser.mjs';

const touch = (w, h, scale) => ({viewport: {width: w, height: h}, deviceScaleFactor: scale,
                                 hasTouch: true, isMobile: true});
// The four screens, each with how the picture is scaled there: whole device pixels a game
// pixel, or all the width it can take (dense screens where whole pixels would leave over a
// fifth of it empty; in a wide window the height is what limits it).
const screens = [
  {name: 'phone 360 x 640', options: touch(360, 640, 3), fills: 'width'},
  {name: 'phone 390 x 844', options: touch(390, 844, 3), whole: 2},
  {name: 'phone on its side 844 x 390', options: touch(844, 390, 3), fills: 'height'},
  {name: 'tablet 768 x 1024', options: touch(768, 1024, 2), whole: 2},
];

async function layout(page) {
  return page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const pad = document.getElementById('pad');
    return {
      screen: box('screen'), moves: box('pad-moves'), buttons: box('pad-buttons'),
      padShown: !pad.hidden && getComputedStyle(document.getElementById('pad-moves')).display !== 'none',
      viewport: {width: document.documentElement.clientWidth, height: document.documentElement.clientHeight},
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    };
  });
}

const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const inside = (a, v) => a.left >= -1 / 64 && a.top >= -1 / 64 && a.right <= v.width + 1 / 64 &&
                         a.bottom <= v.height + 1 / 64;

// Taps the pad's button for the key `code` at its centre.
async function tapPad(page, code) {
  const box = await page.locator(`#pad [data-code="${code}"]`).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The page's point over game pixel (x, y), at the pixel's centre.
async function canvasPoint(page, x, y) {
  const r = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  return [r.left + (x + 0.5) * r.width / width, r.top + (y + 0.5) * r.height / height];
}

// Plays `steps` of a run the climbing player planned, each key a tap on the pad.
async function playByTaps(page, steps) {
  for (const [op, arg] of steps) {
    if (op === 'tick') await page.evaluate((n) => Module._KyuTick(n), arg);
    else await tapPad(page, arg);
  }
}

test('at each size the pad lies beside the picture and plays a run from the title to the goal and back', async (t) => {
  const game = readGoals(1);
  for (const s of screens) {
    await t.test(s.name, async (t2) => {
      const started = Date.now();
      const {page, url, problems} = await session(t2, s.options);
      await openGame(page, url, game.seed);
      const l = await layout(page);
      t2.diagnostic(`picture ${l.screen.width} x ${l.screen.height} CSS pixels`);
      assert.ok(l.padShown, 'the pad shows for a finger');
      for (const part of ['moves', 'buttons']) {
        assert.ok(!overlap(l.screen, l[part]), `the pad's ${part} over the picture`);
        assert.ok(inside(l[part], l.viewport), `the pad's ${part} in view`);
      }
      assert.ok(inside(l.screen, l.viewport), `the picture in view: ${JSON.stringify(l.screen)}`);
      assert.ok(Math.abs(l.screen.width / l.screen.height - width / height) < 0.01);
      assert.equal(l.rendering, 'pixelated');
      const scale = s.options.deviceScaleFactor;
      if (s.whole) {
        assert.ok(Math.abs(l.screen.width * scale - width * s.whole) < 1 / 64, `${s.whole} device pixels a game pixel`);
      } else if (s.fills === 'width') {
        assert.ok(Math.abs(l.screen.width - l.viewport.width) < 1 / 64, 'as wide as the screen');
      } else {
        // Between the pad's two halves, as tall as the screen less the margins.
        assert.ok(l.moves.right < l.screen.left && l.screen.right < l.buttons.left, 'the pad split left and right');
        assert.ok(l.screen.height > l.viewport.height - 24, `${l.screen.height} of ${l.viewport.height} high`);
      }

      await playByTaps(page, game.parts[0]);
      assert.deepEqual(runsOf(await page.evaluate(() => localStorage.getItem('kyu/data.dat'))),
                       [game.goals[0]], 'the run the climbing player planned reached its goal');
      await page.evaluate(() => Module._KyuTick(150));
      const ranking = await canvasPixels(page);
      assert.ok(rankingShown(ranking) && rankingRowFilled(ranking, 1), 'the ranking with the goal');
      await tapPad(page, 'F2');
      await page.evaluate(() => Module._KyuTick(1));
      assert.ok(titleWithLevel(1)(await canvasPixels(page)), 'the title after the ranking');
      assert.deepEqual(problems, []);
      t2.diagnostic(`${game.parts[0].filter(([op]) => op === 'key').length} taps, ${Date.now() - started} ms`);
    });
  }
});

test('500 taps in quick succession, a pinch and swipes neither scroll nor zoom the page', async (t) => {
  for (const s of [screens[0], screens[2]]) {
    await t.test(s.name, async (t2) => {
      const {page, url, problems} = await session(t2, s.options);
      await page.goto(url);
      await waitForCanvas(page, 'the title', titleWithLevel(5));
      const l = await layout(page);
      const centre = (b) => [b.left + b.width / 2, b.top + b.height / 2];
      // The directions, the picture's middle, and the page's empty corners, pairs of them
      // close together as a double tap.
      const spots = [centre(l.moves), centre(l.screen), [l.moves.left + 4, l.moves.top + 4],
                     [l.viewport.width - 2, l.viewport.height - 2], [2, l.viewport.height / 2],
                     [l.viewport.width / 2, 2]];
      for (const code of ['ArrowUp', 'ArrowLeft', 'ArrowRight', 'Numpad5']) {
        const box = await page.locator(`#pad [data-code="${code}"]`).boundingBox();
        spots.push([box.x + box.width / 2, box.y + box.height / 2]);
      }
      await page.evaluate(() => {
        window.kyuTaps = 0;
        addEventListener('pointerdown', () => ++kyuTaps, true);
      });
      // Sent all at once, as fast as the browser takes them.
      const cdp = await page.context().newCDPSession(page);
      const taps = [];
      for (let n = 0; n < 500; ++n) {
        const [x, y] = spots[(n >> 1) % spots.length];
        taps.push(cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]}),
                  cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []}));
      }
      await Promise.all(taps);
      assert.equal(await page.evaluate(() => kyuTaps), 500, 'every tap reached the page');
      // And the gestures that move a page: a pinch, swipes up and from the left edge.
      const [x, y] = centre(l.screen);
      await cdp.send('Input.synthesizePinchGesture', {x, y, scaleFactor: 2, gestureSourceType: 'touch'});
      await cdp.send('Input.synthesizeScrollGesture', {x, y, yDistance: -300, gestureSourceType: 'touch'});
      await cdp.send('Input.synthesizeScrollGesture', {x: 1, y, xDistance: 200, gestureSourceType: 'touch'});
      await cdp.detach();
      const seen = await page.evaluate(() => ({
        scrollX, scrollY, scale: visualViewport.scale, left: visualViewport.offsetLeft,
        top: visualViewport.offsetTop,
        selected: String(getSelection()),
      }));
      assert.deepEqual(seen, {scrollX: 0, scrollY: 0, scale: 1, left: 0, top: 0, selected: ''});
      assert.deepEqual(problems, []);
    });
  }
});

// The drawn keys of the title, at their middles: the level's arrows, F1, F2.
const drawn = {Left: [279, 372], Right: [309, 372], F1: [461, 372], F2: [506, 400]};

test('taps and clicks on the picture act as the title\'s drawn keys', async (t) => {
  const cases = [
    {name: 'a tap on a dense phone', options: touch(360, 640, 3), tap: (page, x, y) => page.touchscreen.tap(x, y)},
    {name: 'a click of a mouse', options: {viewport: {width: 800, height: 600}},
     tap: (page, x, y) => page.mouse.click(x, y)},
  ];
  for (const c of cases) {
    await t.test(c.name, async (t2) => {
      const {page, url, problems} = await session(t2, c.options);
      const at = async (name) => c.tap(page, ...(await canvasPoint(page, ...drawn[name])));
      await page.goto(url);
      await waitForCanvas(page, 'the title', titleWithLevel(5));
      await at('Right');
      const tapped = await waitForCanvas(page, 'level 6 by the drawn key', titleWithLevel(6));
      await at('Left');
      await waitForCanvas(page, 'level 5 by the drawn key', titleWithLevel(5));
      // The same picture as the keyboard's key gives.
      await press(page, 'ArrowRight');
      const pressed = await waitForCanvas(page, 'level 6 by the key', titleWithLevel(6));
      assert.ok(tapped.equals(pressed), 'the drawn key\'s title is the key\'s');
      await at('F2');
      await waitForCanvas(page, 'the ranking', rankingShown);
      await c.tap(page, ...(await canvasPoint(page, 288, 200)));
      await waitForCanvas(page, 'the title after the ranking', titleWithLevel(6));
      await at('F1');
      await waitForCanvas(page, 'a run', (p) => !titleWithLevel(6)(p) && !rankingShown(p));
      assert.deepEqual(problems, []);
    });
  }
});

test('a pad\'s button is one key a press, shown pressed a moment, and nothing while the dialog is open', async (t) => {
  const {page, url, problems} = await session(t, touch(390, 844, 3));
  await page.goto(url);
  await waitForCanvas(page, 'the title', titleWithLevel(5));
  const right = page.locator('#pad [data-code="ArrowRight"]');
  await right.evaluate((b) => {
    window.kyuLooks = [];
    new MutationObserver(() => kyuLooks.push(b.classList.contains('pressed')))
        .observe(b, {attributes: true, attributeFilter: ['class']});
  });
  // Held for most of a second: one step, no repeat.
  const box = await right.boundingBox();
  const cdp = await page.context().newCDPSession(page);
  const point = [{x: box.x + box.width / 2, y: box.y + box.height / 2}];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point});
  await page.waitForTimeout(800);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await waitForCanvas(page, 'level 6', titleWithLevel(6));
  await page.waitForTimeout(300);
  assert.ok(titleWithLevel(6)(await canvasPixels(page)), 'still level 6');
  assert.deepEqual(await page.evaluate(() => kyuLooks), [true, false], 'pressed, then released');

  await page.evaluate(() => kyuPage.showError('テスト'));
  await tapPad(page, 'ArrowRight');
  await tapPad(page, 'F2');
  await page.waitForTimeout(300);
  assert.ok(titleWithLevel(6)(await canvasPixels(page)), 'the dialog holds the pad\'s keys');
  await page.locator('#error button').tap();
  await page.locator('#error').waitFor({state: 'hidden'});
  await tapPad(page, 'ArrowRight');
  await waitForCanvas(page, 'level 7', titleWithLevel(7));
  assert.deepEqual(problems, []);
});

test('the pad gives way to a keyboard and comes back at a touch', async (t) => {
  await t.test('on a phone', async (t2) => {
    const {page, url, problems} = await session(t2, touch(360, 640, 3));
    await page.goto(url);
    await waitForCanvas(page, 'the title', titleWithLevel(5));
    assert.ok((await layout(page)).padShown);
    // A script's key is not a keyboard.
    await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', {code: 'KeyX', key: 'x'})));
    assert.ok((await layout(page)).padShown, 'the pad stays for a script\'s key');
    await press(page, 'ArrowRight');
    await waitForCanvas(page, 'level 6', titleWithLevel(6));
    assert.equal(await page.locator('#pad-moves').isVisible(), false, 'hidden by the key');
    assert.equal(await page.locator('#hint').isVisible(), true, 'the hint in its place');
    const [x, y] = await canvasPoint(page, 288, 200);
    await page.touchscreen.tap(x, y);
    // The page shows the pad in a task after the touch's own events.
    await page.locator('#pad-moves').waitFor({state: 'visible', timeout: 5000});
    const l = await layout(page);
    assert.ok(l.padShown, 'back at the touch');
    assert.ok(!overlap(l.screen, l.moves) && !overlap(l.screen, l.buttons));
    assert.deepEqual(problems, []);
  });
  await t.test('asked for with a mouse', async (t2) => {
    const {page, url} = await session(t2);
    await page.goto(url);
    await waitForCanvas(page, 'the title', titleWithLevel(5));
    assert.equal(await page.locator('#pad-moves').isVisible(), false, 'no pad for a mouse');
    await page.locator('#pad-show').click();
    await page.locator('#pad [data-code="ArrowRight"]').click();
    await waitForCanvas(page, 'level 6', titleWithLevel(6));
    await page.locator('#pad-hide').click();
    assert.equal(await page.locator('#pad-moves').isVisible(), false);
    assert.equal(await page.locator('#hint').isVisible(), true);
  });
});
