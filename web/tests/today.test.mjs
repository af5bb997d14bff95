// Today's strip on the page: the catalogue's strips of the days as the page's build makes them; a
// day's run from F3 to the goal and back to the day's screen, kept beside the ranking, whose line
// goes with a link that plays its replay in a new page, by C or by 今日の道を共有, to the system's
// sharing, the clipboard or the field; C through Chromium's own clipboard from within the key's
// handler; and the day's records damaged by hand, set aside and named. The day's run is the one
// web/host's kyu-frames climbs on a day the careful climber takes to the goal (day.txt).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import {fileURLToPath} from 'node:url';

import {canvasPixels, height, oneRunRanking, openGame, playSteps, press, session, waitForCanvas,
        width} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const catalogue = path.resolve(here, '../../tests/core/catalogue');
const framesDir = process.env.KYU_WEB_FRAMES ?? path.resolve(here, '../../build/web/frames');
const key = 'kyu/data.dat';
const copied = 'コピーしました。貼り付けて伝えてください。';
const notCopied = 'コピーできませんでした。';

// kyu-frames's run of today's strip: the page's clock (`now`), the day, the seed, the steps to the
// goal (ending with its key and the tick after it), the goal's level and time, the steps back to
// the day's screen, and the line C copied there.
function readDay() {
  const file = path.join(framesDir, 'day.txt');
  if (!fs.existsSync(file)) throw new Error(`no ${file}: run kyu-frames first (web/test.sh does)`);
  const run = {climb: [], back: []};
  let steps = run.climb;
  for (const l of fs.readFileSync(file, 'utf8').trim().split('\n')) {
    const [op, ...args] = l.split(' ');
    if (op === 'now') run.now = Number(args[0]);
    if (op === 'day') run.day = args[0];
    if (op === 'seed') run.seed = args[0];
    if (op === 'key' && args[0] !== 'KeyC') steps.push(['key', args[0]]);
    if (op === 'tick') steps.push(['tick', Number(args[0])]);
    if (op === 'goal') {
      [run.level, run.time] = args.map(Number);
      steps = run.back;
    }
    if (op === 'line') run.line = l.slice('line '.length);
  }
  return run;
}

// The page's clock fixed at `ms`, as the game reads the date (emscripten's clock is Date.now).
const fixClock = (page, ms) => page.addInitScript((t) => { Date.now = () => t; }, ms);
const stored = (page, name) => page.evaluate((k) => localStorage.getItem(k), name);
const notice = (page) => page.evaluate(() => Module.ccall('KyuTodayNotice', 'string', [], []));
const shown = (page, id) => page.locator(`#${id}`).isVisible();

// The playback's mark in the top right corner (presentation/ReplayScreen.h).
function sameOutsideMark(a, b) {
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (x >= 418 && y < 38) continue;
      const i = 4 * (y * width + x);
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) return false;
    }
  }
  return true;
}

test('the days\' strips on the page are the catalogue\'s, byte for byte', async (t) => {
  const golden = fs.readFileSync(path.join(catalogue, 'days.txt'), 'utf8');
  const dates = golden.split('\n').filter(Boolean).map((l) => `${l.split(' ')[0]}\n`).join('');
  const {page, url, problems} = await session(t);
  await openGame(page, url, 1);
  const lines = await page.evaluate((d) => Module.ccall('KyuDayLines', 'string', ['string'], [d]), dates);
  assert.equal(lines, golden);
  assert.deepEqual(problems, []);
});

test('a day\'s run to the goal is kept beside the ranking, and its line goes with a link that plays it', async (t) => {
  const run = readDay();
  const {page, context, url, problems} = await session(t);
  await fixClock(page, run.now);
  // The clipboard stands in here for the system's sharing, which the page then has none of.
  await page.addInitScript(() => {
    delete Navigator.prototype.share;
    window.kyuCopies = [];
    navigator.clipboard.writeText = (text) => {
      window.kyuCopies.push(text);
      return Promise.resolve();
    };
  });
  // A ranking stored before, which the day's goal must leave as it is.
  await page.addInitScript(([k, r]) => { if (!localStorage.getItem(k)) localStorage.setItem(k, r); },
                           [key, oneRunRanking()]);
  await openGame(page, url, run.seed);
  const ranking = await stored(page, key);

  await playSteps(page, run.climb.slice(0, -1));
  const goalFrame = await canvasPixels(page);
  await playSteps(page, run.climb.slice(-1));
  assert.equal(await shown(page, 'replay-share'), true, 'the day\'s run shared as any run is');
  await playSteps(page, run.back);
  assert.equal(await notice(page), '', 'the day\'s screen again');
  assert.equal(await shown(page, 'today-share'), true, 'today has a goal to share');
  assert.equal(await shown(page, 'replay-share'), false);

  assert.equal(await stored(page, `${key}.today.${run.day}`),
               `kyu-day 1\nday ${run.day}\nlevel ${run.level}\nattempt 1 ${run.now} goal ${run.time}\n`);
  assert.match(await stored(page, `${key}.today.${run.day}-1`), new RegExp(`^kyu-replay 2\n(.*\n)*level ${run.level}\n`));
  assert.equal(await stored(page, key), ranking, 'the ranking as it was');
  assert.ok(ranking);

  // C, a key of the keyboard.
  await press(page, 'KeyC');
  await page.waitForFunction(() => window.kyuCopies.length === 1);
  const text = (await page.evaluate(() => window.kyuCopies))[0];
  assert.ok(text.startsWith(`${run.line} ${url}#replay=`), text);
  assert.match(text, /#replay=[A-Za-z0-9_-]+$/);
  assert.equal(await notice(page), copied);

  // 今日の道を共有, by the ways a browser has of passing it on.
  const cases = [
    {what: 'the system\'s sharing', share: 'done', shared: true, notice: copied},
    {what: 'the sharing cancelled', share: 'AbortError', shared: false, notice: copied},
    {what: 'the sharing and the clipboard refusing', share: 'NotAllowedError', clipboard: 'refuses',
     byHand: true, notice: notCopied},
    {what: 'neither there', byHand: true, notice: notCopied},
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      await page.evaluate(([share, clipboard]) => {
        window.kyuShared = [];
        if (share) {
          navigator.share = (data) => {
            window.kyuShared.push(data);
            return share === 'done' ? Promise.resolve() : Promise.reject(new DOMException('no', share));
          };
        } else {
          delete navigator.share;
        }
        if (clipboard) navigator.clipboard.writeText = () => Promise.reject(new DOMException('no', 'NotAllowedError'));
        if (!share && !clipboard) delete Navigator.prototype.clipboard;
      }, [c.share, c.clipboard]);
      await page.click('#today-share');
      if (c.share) {
        await page.waitForFunction(() => window.kyuShared.length === 1);
        assert.deepEqual((await page.evaluate(() => window.kyuShared))[0], {text});
      }
      await page.waitForFunction((n) => Module.ccall('KyuTodayNotice', 'string', [], []) === n, c.notice);
      if (c.byHand) {
        await page.locator('#replay-link').waitFor({state: 'visible'});
        assert.equal(await page.locator('#replay-link').inputValue(), text);
      } else {
        assert.equal(await shown(page, 'replay-link'), false);
      }
      assert.equal((await page.evaluate(() => window.kyuCopies)).length, 1, 'nothing else copied');
    });
  }
  await press(page, 'Escape');
  assert.equal(await shown(page, 'today-share'), false, 'the title: nothing to share');
  assert.equal(await shown(page, 'replay-link'), false);

  // The link in a page of its own, its timer running: checked, and played at eight times the
  // speed to the frame the goal's key left, the playback's mark aside.
  const other = await context.newPage();
  await other.goto(text.slice(run.line.length + 1));
  await other.locator('#replay-verdict').waitFor({state: 'visible'});
  assert.match(await other.locator('#replay-verdict').innerText(),
               new RegExp(`^記録どおりです　レベル ${run.level}　ゴール　`));
  await press(other, 'Digit8');
  await waitForCanvas(other, 'the goal\'s frame', (rgba) => sameOutsideMark(rgba, goalFrame));
  assert.deepEqual(problems, []);
});

test('C copies the day\'s line through Chromium\'s own clipboard from within the key\'s handler', async (t) => {
  const run = readDay();
  const {page, context, url, problems} = await session(t);
  await fixClock(page, run.now);
  await page.addInitScript(() => { delete Navigator.prototype.share; });
  // Today's goal put by hand, without its replay: the line goes alone.
  await page.addInitScript(([name, value]) => localStorage.setItem(name, value),
                           [`${key}.today.${run.day}`,
                            `kyu-day 1\nday ${run.day}\nlevel ${run.level}\nattempt 1 ${run.now} goal ${run.time}\n`]);
  await openGame(page, url, run.seed);
  await playSteps(page, [['tick', 1], ['key', 'F3']]);
  // No permission granted: the page writes with the key press's user activation alone (granting
  // the test's read denies the page's write).
  await press(page, 'KeyC');
  await page.waitForFunction((n) => Module.ccall('KyuTodayNotice', 'string', [], []) === n, copied);
  await context.grantPermissions(['clipboard-read'], {origin: new URL(url).origin});
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), run.line);
  assert.deepEqual(problems, []);
});

test('a day\'s record damaged by hand is set aside and named on the day\'s screen, and the day goes on', async (t) => {
  const run = readDay();
  const record = `${key}.today.${run.day}`;
  const aside = `${record}.unreadable-1`;
  const day = run.day.replaceAll('-', '\\-');
  // Set aside as the screen reads it, or named by its broken line there and set aside by the
  // attempt that Enter begins, which the screen names when it comes back after the attempt.
  const cases = [
    {what: 'not ASCII', value: 'kyu-day 1\n\u30ad\u30e5\u30fc\n',
     named: new RegExp(`^今日の道の記録 ${day}.*読めなかった今日の道の記録は ${aside.replaceAll('.', '\\.')} として残しました。$`, 's'),
     after: /^$/},
    {what: 'broken after its first line', value: `kyu-day 1\nday ${run.day}\nlevel x\n`,
     named: new RegExp(`^${day}: 今日の道の記録が 3 行目で壊れています。$`),
     after: new RegExp(`^読めなかった今日の道の記録は ${aside.replaceAll('.', '\\.')} として残しました。$`)},
  ];
  for (const c of cases) {
    await t.test(c.what, async (t2) => {
      const {page, url, problems} = await session(t2);
      await fixClock(page, run.now);
      await page.addInitScript(([name, value]) => {
        if (sessionStorage.getItem('kyu-test-once')) return;
        sessionStorage.setItem('kyu-test-once', '1');
        localStorage.setItem(name, value);
      }, [record, c.value]);
      await openGame(page, url, run.seed);
      await playSteps(page, [['tick', 1], ['key', 'F3']]);
      assert.match(await notice(page), c.named);
      // Enter: the day's attempt, on a record of its own; Esc gives it up, back to the day's screen.
      await playSteps(page, [['key', 'Enter'], ['tick', 70], ['key', 'Escape'], ['tick', 100]]);
      assert.equal(await stored(page, record),
                   `kyu-day 1\nday ${run.day}\nlevel ${run.level}\nattempt 1 ${run.now} given-up 0\n`);
      assert.equal(await stored(page, aside), c.value, 'the damaged record kept');
      assert.match(await notice(page), c.after, 'the day\'s screen again');
      assert.deepEqual(problems, []);
    });
  }
});
