// The replays on the page: the one there is to share (a run that ended, the replay list's row)
// shared as a link to the page, copied where the system has no sharing, saved as a file; one
// opened from a link, a file chosen or dropped, checked and played, or refused with its reason;
// and the catalogue's runs played on the page as the desktop played them live, frame for frame.
// The runs to the goal are those web/host's kyu-frames writes (goals-1.txt), and the catalogue's
// frames come from it too (build/web/frames/*.frames).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import {fileURLToPath} from 'node:url';

import {canvasPixels, height, oneRunRanking, openGame, playSteps, press, readGoals, saveReplay,
        session, titleWithLevel, waitForCanvas, width} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const catalogue = path.resolve(here, '../../tests/core/catalogue');
const framesDir = process.env.KYU_WEB_FRAMES ?? path.resolve(here, '../../build/web/frames');
const goalReplay = path.join(catalogue, 'goal.kyu-replay');
const pageGoal = path.join(catalogue, 'page-goal.kyu-replay');
const linkPattern = /#replay=[A-Za-z0-9_-]+$/;

// The playback's mark in the top right corner (presentation/ReplayScreen.h), which the frames
// of the run it plays lack.
const mark = {left: 418, top: 0, right: width, bottom: 38};
function sameOutsideMark(a, b) {
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (x >= mark.left && y < mark.bottom) continue;
      const i = 4 * (y * width + x);
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) return false;
    }
  }
  return true;
}

const shown = (page, id) => page.locator(`#${id}`).isVisible();
const verdict = (page) => page.locator('#replay-verdict').innerText();

async function dismissError(page, message) {
  await page.locator('#error').waitFor({state: 'visible'});
  assert.match(await page.locator('#error-message').textContent(), message);
  await page.locator('#error button').click();
  await page.locator('#error').waitFor({state: 'hidden'});
}

// The first run of goals-1.txt, on a page just opened with its seed: its steps up to the goal's
// key, the frame that key left, then the tick after it.
async function climbToGoal(page) {
  const steps = readGoals(1).parts[0];
  assert.deepEqual(steps.at(-1), ['tick', 1], 'the climb ends with a tick after the goal');
  await playSteps(page, steps.slice(0, -1));
  const goalFrame = await canvasPixels(page);
  await playSteps(page, steps.slice(-1));
  return goalFrame;
}

// Stands in for the system's sharing: the links handed to it, in window.kyuShared.
const recordShares = (page) => page.addInitScript(() => {
  window.kyuShared = [];
  navigator.share = (data) => {
    window.kyuShared.push(data.url);
    return Promise.resolve();
  };
});

test('after a goal and on the list\'s rows the replay is shared as a link that plays it in a new page', async (t) => {
  const {page, context, url, problems} = await session(t);
  await recordShares(page);
  // A place before the run's, of a run played before replays were kept: a row without one.
  await page.addInitScript((ranking) => {
    if (!localStorage.getItem('kyu/data.dat')) localStorage.setItem('kyu/data.dat', ranking);
  }, oneRunRanking());
  const game = readGoals(1);
  await openGame(page, url, game.seed);
  const goalFrame = await climbToGoal(page);

  assert.equal(await shown(page, 'replay-share'), true, 'shared during the goal\'s wait');
  assert.equal(await shown(page, 'replay-save'), true);
  await page.click('#replay-share');
  await page.waitForFunction(() => window.kyuShared.length === 1);
  const link = (await page.evaluate(() => window.kyuShared))[0];
  assert.ok(link.startsWith(url) && linkPattern.test(link), link);
  await page.evaluate(() => Module._KyuTick(150));
  assert.equal(await shown(page, 'replay-share'), true, 'and on the ranking after it');
  await playSteps(page, [['key', 'Space'], ['tick', 1]]);
  assert.equal(await shown(page, 'replay-share'), false, 'back on the title, nothing to share');
  assert.equal(await shown(page, 'replay-open'), true);

  // F4: place 1 has no replay, place 2 is the goal's, then the heading and the last run.
  await playSteps(page, [['key', 'F4']]);
  assert.equal(await shown(page, 'replay-share'), false, 'a place without a replay');
  await playSteps(page, [['key', 'ArrowDown']]);
  assert.equal(await shown(page, 'replay-share'), true, 'the goal\'s place');
  await page.click('#replay-share');
  await page.waitForFunction(() => window.kyuShared.length === 2);
  assert.equal((await page.evaluate(() => window.kyuShared))[1], link, 'the row shares the same run');
  await playSteps(page, [['key', 'Escape']]);
  assert.equal(await shown(page, 'replay-share'), false, 'the list closed');

  // The link in a page of its own, its timer running: checked, then played at eight times the
  // speed to the frame the goal's key left, the playback's mark aside.
  const other = await context.newPage();
  await other.goto(link);
  await other.locator('#replay-verdict').waitFor({state: 'visible'});
  const time = (cs) => `${Math.floor(cs / 6000)} 分 ${String(Math.floor(cs % 6000 / 100)).padStart(2, '0')} 秒 ${String(cs % 100).padStart(2, '0')}`;
  assert.equal(await verdict(other), `記録どおりです　レベル 1　ゴール　${time(game.goals[0][1])}`);
  await press(other, 'Digit8');
  await waitForCanvas(other, 'the goal\'s frame', (rgba) => sameOutsideMark(rgba, goalFrame));
  await press(other, 'Escape');
  await waitForCanvas(other, 'the title', titleWithLevel(5));
  assert.equal(await shown(other, 'replay-verdict'), false, 'the verdict goes with the playback');
  assert.deepEqual(problems, []);
});

test('without the system\'s sharing the link is copied, and shown to copy by hand where it cannot be', async (t) => {
  const {page, context, url, problems} = await session(t);
  await page.addInitScript(() => { delete Navigator.prototype.share; delete navigator.share; });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: new URL(url).origin});
  const game = readGoals(1);
  await openGame(page, url, game.seed);
  // A run given up at once: the game over's wait has its replay to share.
  await playSteps(page, [['tick', 1], ['key', 'F1'], ['tick', 70], ['key', 'Escape']]);
  assert.equal(await page.evaluate(() => 'share' in navigator), false);
  await page.click('#replay-share');
  await page.locator('#replay-copied').waitFor({state: 'visible'});
  assert.equal(await page.locator('#replay-copied').innerText(), 'リンクをコピーしました');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(copied.startsWith(url) && linkPattern.test(copied), copied);
  assert.equal(await shown(page, 'replay-link'), false);

  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('no', 'NotAllowedError'));
  });
  await page.click('#replay-share');
  await page.locator('#replay-link').waitFor({state: 'visible'});
  assert.equal(await page.locator('#replay-link').inputValue(), copied);
  assert.equal(await page.evaluate(() => {
    const field = document.getElementById('replay-link');
    return document.activeElement === field && field.selectionEnd - field.selectionStart;
  }), copied.length, 'the link is selected, to copy');
  // The title again: nothing to share, nor a link standing.
  await page.evaluate(() => Module._KyuTick(100));
  assert.equal(await shown(page, 'replay-share'), false);
  assert.equal(await shown(page, 'replay-link'), false);
  assert.deepEqual(problems, []);
});

// A file through the button's chooser, or dropped on the page.
async function openThroughButton(page, file) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#replay-open')]);
  await chooser.setFiles(file);
}
async function dropOnPage(page, file) {
  const transfer = await page.evaluateHandle(([name, base64]) => {
    const d = new DataTransfer();
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    d.items.add(new File([bytes], name));
    return d;
  }, [file.name, file.buffer.toString('base64')]);
  await page.dispatchEvent('#hint', 'drop', {dataTransfer: transfer});
}

test('a replay file chosen or dropped on the page is checked and played, or refused with its reason', async (t) => {
  const text = fs.readFileSync(goalReplay, 'utf8');
  const otherFinal = text.replace(/^final (.)/m, (m, c) => `final ${c === 'f' ? 'e' : 'f'}`);
  const recorded = '記録どおりです　レベル 1　ゴール　0 分 16 秒 02';
  const cases = [
    {what: 'the desktop\'s goal, through the button', file: goalReplay, open: openThroughButton, verdict: recorded},
    {what: 'the desktop\'s goal, dropped', name: 'goal.kyu-replay', bytes: text, open: dropOnPage, verdict: recorded},
    {what: 'one that claims another final state', name: 'claims.kyu-replay', bytes: otherFinal, open: openThroughButton,
     verdict: '記録と違います　レベル 1　ゴール　0 分 16 秒 02'},
    {what: 'one larger than 1 MB', name: 'large.kyu-replay', bytes: text + ' '.repeat(1 << 20), open: dropOnPage,
     refused: /^リプレイが大きすぎます（1 MB まで）。$/},
    {what: 'a file of other text', name: 'notes.txt', bytes: 'a shopping list\n', open: openThroughButton,
     refused: /^これはリプレイのリンクではありません。$/},
  ];
  const {page, url, problems} = await session(t);
  await openGame(page, url, 1);
  await page.evaluate(() => Module._KyuTick(1));
  const title = await canvasPixels(page);
  for (const c of cases) {
    await t.test(c.what, async () => {
      const file = c.file ?? {name: c.name, mimeType: 'text/plain', buffer: Buffer.from(c.bytes)};
      await c.open(page, file);
      if (c.refused) {
        await dismissError(page, c.refused);
        assert.equal(await shown(page, 'replay-verdict'), false);
        assert.ok(titleWithLevel(5)(await canvasPixels(page)), 'the title stays');
        return;
      }
      await page.locator('#replay-verdict').waitFor({state: 'visible'});
      assert.equal(await verdict(page), c.verdict);
      // Played over the title, which comes back with Esc at its end.
      await page.evaluate(() => Module._KyuWait(0));
      assert.ok(!titleWithLevel(5)(await canvasPixels(page)), 'playing');
      await page.evaluate(() => Module._KyuWait(60000));
      await press(page, 'Escape');
      assert.ok((await canvasPixels(page)).equals(title), 'the title as it was');
      assert.equal(await shown(page, 'replay-verdict'), false);
    });
  }
  assert.deepEqual(problems, []);
});

test('a link whose replay is broken says why, and the game starts as usual', async (t) => {
  const link = fs.readFileSync(path.join(framesDir, 'goal.frames'), 'utf8').match(/^link (.*)$/m)[1];
  const cases = [
    {what: 'no replay', fragment: 'hello', reason: /^これはリプレイのリンクではありません。$/},
    {what: 'cut short', fragment: link.slice(0, 100), reason: /^リプレイのリンクが途中で切れています。$/},
  ];
  for (const c of cases) {
    await t.test(c.what, async (t2) => {
      const {page, url, problems} = await session(t2);
      await page.goto(`${url}#replay=${c.fragment}`);
      await dismissError(page, c.reason);
      await waitForCanvas(page, 'the title', titleWithLevel(5));
      assert.equal(await shown(page, 'replay-verdict'), false);
      await press(page, 'ArrowRight');
      await waitForCanvas(page, 'level 6', titleWithLevel(6));
      assert.deepEqual(problems, []);
    });
  }
});

test('ファイルに保存 gives the text form, which opens again as recorded: the page\'s goal as checked in', async (t) => {
  const {page, url, problems} = await session(t);
  await openGame(page, url, readGoals(1).seed);
  await climbToGoal(page);
  const saved = await saveReplay(page);
  assert.match(saved.name, /^kyu-\d{8}-\d{6}\.kyu-replay$/);
  assert.match(saved.text, /^kyu-replay 2\nrules \d+\ngame \S+\nlevel 1\n/);
  // The checked-in copy (which kyu --verify checks on the desktop) is this run's, but for the
  // game's version; `node web/tests/record-page-goal.mjs` records it again.
  const withoutVersion = (s) => s.replace(/^game .*\n/m, '');
  assert.equal(withoutVersion(saved.text), withoutVersion(fs.readFileSync(pageGoal, 'utf8')),
               `${pageGoal} is not what the page records now`);

  await page.evaluate(() => Module._KyuTick(150));
  await playSteps(page, [['key', 'Space'], ['tick', 1]]);
  await openThroughButton(page, {name: saved.name, mimeType: 'text/plain', buffer: Buffer.from(saved.text)});
  await page.locator('#replay-verdict').waitFor({state: 'visible'});
  assert.match(await verdict(page), /^記録どおりです　レベル 1　ゴール　/);
  assert.deepEqual(problems, []);
});

// The frames kyu-frames wrote for a run played live: its link, then each event's time and hash.
function readFrames(name) {
  const file = path.join(framesDir, `${name}.frames`);
  if (!fs.existsSync(file)) throw new Error(`no ${file}: run kyu-frames first (web/test.sh does)`);
  const frames = [];
  let link;
  for (const [op, ...args] of fs.readFileSync(file, 'utf8').trim().split('\n').map((l) => l.split(' '))) {
    if (op === 'link') link = args[0];
    if (op === 'mark') assert.deepEqual(args.map(Number), [mark.left, mark.top, mark.right, mark.bottom]);
    if (op === 'frame') frames.push([Number(args[0]), Number(args[1])]);
  }
  return {link, frames};
}

// The same hash as kyu-frames's of its canvas: FNV-1a over each pixel's 0xRRGGBB outside the mark.
async function playAndHash(page, frames) {
  return page.evaluate(([times, m]) => {
    const context = document.getElementById('screen').getContext('2d');
    const hashes = [];
    let at = 0;
    for (const ms of times) {
      Module._KyuWait(ms - at);
      at = ms;
      const p = context.getImageData(0, 0, 576, 416).data;
      let h = 0x811c9dc5;
      for (let y = 0; y < 416; ++y) {
        for (let x = 0; x < 576; ++x) {
          if (x >= m.left && x < m.right && y >= m.top && y < m.bottom) continue;
          const i = 4 * (y * 576 + x);
          h = Math.imul(h ^ (p[i] << 16 | p[i + 1] << 8 | p[i + 2]), 0x01000193) >>> 0;
        }
      }
      hashes.push(h);
    }
    return hashes;
  }, [frames.map(([ms]) => ms), mark]);
}

// Three of the catalogue's runs (tests/core/PlaybackTest.cpp records them live on the desktop),
// opened by their links in one page whose texts are plain boxes as the headless game's are:
// after each event the page's canvas outside the playback's mark has the hash of the live run's.
test('three catalogue runs play on the page as the desktop played them live, event for event', async (t) => {
  const {page, url, problems} = await session(t);
  const runs = ['goal', 'exhausted', 'given-up'].map((name) => ({name, ...readFrames(name)}));
  await page.goto(`${url}?seed=1&ticks=manual&text=plain#replay=${runs[0].link}`);
  await page.waitForFunction(() => window.Module && Module.calledRun);
  // The replay waits for the title, which the first tick draws.
  await page.evaluate(() => Module._KyuTick(1));
  for (const [n, run] of runs.entries()) {
    await t.test(run.name, async () => {
      if (n > 0) await page.evaluate((link) => { location.hash = `#replay=${link}`; }, run.link);
      await page.locator('#replay-verdict').waitFor({state: 'visible'});
      assert.match(await verdict(page), /^記録どおりです/);
      const hashes = await playAndHash(page, run.frames);
      const first = hashes.findIndex((h, k) => h !== run.frames[k][1]);
      assert.equal(first, -1, first < 0 ? '' : `the frame at ${run.frames[first][0]} ms (${first + 1} of ${hashes.length}) differs`);
      await press(page, 'Escape');
      await page.locator('#replay-verdict').waitFor({state: 'hidden'});
    });
  }
  assert.deepEqual(problems, []);
});
