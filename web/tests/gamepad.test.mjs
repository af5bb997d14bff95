// A game pad on the page, through the Gamepad API the test stands in for: a run to the goal by
// the pad alone, Start answering the error dialog, and no reading of pads while none is there.
import assert from 'node:assert/strict';
import test from 'node:test';

import {openGame, readGoals, runsOf, session} from './browser.mjs';

// navigator.getGamepads answers with the test's pads (none at first), counting its calls; the
// test presses a pad's buttons by the keyboard code whose key they stand for.
function standInPads() {
  window.kyuTestPads = [];
  window.kyuPadReads = 0;
  navigator.getGamepads = () => {
    ++window.kyuPadReads;
    return window.kyuTestPads;
  };
  // The standard layout's buttons: 0 A, 3 Y, 8 Back, 9 Start, 12..15 the d-pad.
  const buttonsOf = {
    ArrowUp: [12], ArrowDown: [13], ArrowLeft: [14], ArrowRight: [15], Home: [12, 14],
    PageUp: [12, 15], End: [13, 14], PageDown: [13, 15], Numpad5: [0], F1: [9], F2: [3],
    Escape: [8],
  };
  const frame = requestAnimationFrame.bind(window);
  const frames = (n) => new Promise((done) => {
    const next = () => (--n === 0 ? done() : frame(next));
    frame(next);
  });
  window.kyuPadConnect = () => {
    window.kyuTestPads = [{
      index: 0, id: 'test pad', connected: true, mapping: 'standard', timestamp: 0,
      buttons: Array.from({length: 17}, () => ({pressed: false, value: 0})), axes: [0, 0, 0, 0],
    }];
    dispatchEvent(new Event('gamepadconnected'));
  };
  window.kyuPadDisconnect = () => {
    window.kyuTestPads = [];
    dispatchEvent(new Event('gamepaddisconnected'));
  };
  // Presses the buttons of `code` together and lets go, a frame or two each way so that the
  // page's reading sees both; ticks go to the game at once.
  window.kyuPadPlay = async (steps) => {
    const pad = window.kyuTestPads[0];
    for (const [op, arg] of steps) {
      if (op === 'tick') {
        Module._KyuTick(arg);
        continue;
      }
      for (const b of buttonsOf[arg]) pad.buttons[b] = {pressed: true, value: 1};
      await frames(2);
      for (const b of buttonsOf[arg]) pad.buttons[b] = {pressed: false, value: 0};
      await frames(2);
    }
  };
}

test('a run to the goal by the pad alone, and no reading of pads without one', async (t) => {
  const {page, url, problems} = await session(t);
  await page.addInitScript(standInPads);
  const game = readGoals(1);
  await openGame(page, url, game.seed);

  await t.test('without a pad the pads are not read', async () => {
    await page.waitForTimeout(300);
    const before = await page.evaluate(() => window.kyuPadReads);
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(() => window.kyuPadReads), before);
    assert.ok(before <= 1, `${before} reads before`);
  });
  await t.test('the pad plays the climb to the goal, which the storage keeps', async () => {
    await page.evaluate(() => window.kyuPadConnect());
    await page.evaluate((steps) => window.kyuPadPlay(steps), game.parts[0]);
    const stored = await page.evaluate(() => localStorage.getItem('kyu/data.dat'));
    assert.deepEqual(runsOf(stored), [game.goals[0]]);
  });
  await t.test('a pad gone: the reading stops', async () => {
    await page.evaluate(() => window.kyuPadDisconnect());
    await page.waitForTimeout(200);
    const before = await page.evaluate(() => window.kyuPadReads);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.kyuPadReads), before);
  });
  assert.deepEqual(problems, []);
});

test('Start answers the error dialog, and the game goes on', async (t) => {
  const {page, url} = await session(t);
  await page.addInitScript(standInPads);
  // A ranking in the storage that does not decode: the game says so in the dialog at start.
  await page.addInitScript(() => localStorage.setItem('kyu/data.dat', '%'));
  await openGame(page, url, 1);
  await page.locator('#error').waitFor({state: 'visible'});
  await page.evaluate(() => window.kyuPadConnect());
  await page.evaluate(() => window.kyuPadPlay([['key', 'F1']]));
  await page.locator('#error').waitFor({state: 'hidden'});
  // The dialog took Start: the game is still on its title, and hears the pad again.
  await page.evaluate(() => window.kyuPadPlay([['tick', 1], ['key', 'F2'], ['tick', 1]]));
  await page.waitForFunction(() => {
    const c = document.getElementById('screen').getContext('2d');
    const [r, g, b] = c.getImageData(3, 3, 1, 1).data;
    return r === 255 && g === 255 && b === 255;  // the ranking's white
  });
});
