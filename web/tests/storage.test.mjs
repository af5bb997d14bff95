// The ranking in the browser's storage, which every page of the site shares: pages that reach
// goals in turn keep each other's, a value the game cannot read is kept under a key of its own,
// a refused save says why, and the replays and today's strip's records kept beside it stand in
// no start's way. The games are the runs to the goal that web/host's kyu-frames writes to
// build/web/frames (goals-1.txt, goals-2.txt), each goal followed by its level and time.
import assert from 'node:assert/strict';
import test from 'node:test';

import {canvasPixels, oneRunRanking, openGame, playSteps as play, rankingRowFilled, rankingShown,
        readGoals, runsOf, session, watch} from './browser.mjs';

const key = 'kyu/data.dat';

const stored = (page, name = key) => page.evaluate((k) => localStorage.getItem(k), name);

// The number of places the page's ranking screen shows filled, from the title.
async function placesShown(page) {
  await play(page, [['key', 'F2'], ['tick', 1]]);
  const rgba = await canvasPixels(page);
  assert.ok(rankingShown(rgba), 'the ranking is on the screen');
  let n = 0;
  while (n < 20 && rankingRowFilled(rgba, n + 1)) ++n;
  return n;
}

async function dismissError(page, message) {
  await page.locator('#error').waitFor({state: 'visible'});
  const text = await page.locator('#error-message').textContent();
  assert.match(text, message);
  await page.locator('#error button').click();
  await page.locator('#error').waitFor({state: 'hidden'});
  return text;
}

test('two pages of one browser that reach goals in turn keep all their goals', async (t) => {
  const games = [readGoals(1), readGoals(2)];
  const {page, context, url, problems} = await session(t);
  const other = await context.newPage();
  const otherProblems = watch(other);
  const pages = [page, other];
  for (let k = 0; k < 2; ++k) await openGame(pages[k], url, games[k].seed);
  for (let goal = 0; goal < games[0].goals.length; ++goal) {
    for (let k = 0; k < 2; ++k) {
      await play(pages[k], games[k].parts[goal]);
      // The other page reads the storage as this one left it, as it would a goal's time later.
      const value = await stored(pages[k]);
      await pages[1 - k].waitForFunction(([k2, v]) => localStorage.getItem(k2) === v, [key, value],
                                         {polling: 20});
    }
  }
  for (let k = 0; k < 2; ++k) await play(pages[k], games[k].parts.at(-1));

  const all = [...games[0].goals, ...games[1].goals].sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  const kept = runsOf(await stored(page));
  assert.deepEqual(kept, all, `${kept.length} of the ${all.length} goals in the stored ranking`);
  // The page that saved last shows its ranking; the other took it in from the storage event.
  assert.equal(await placesShown(other), all.length, 'places shown by the page that saved last');
  assert.equal(await placesShown(page), all.length, 'places shown by the other page');
  assert.deepEqual([...problems, ...otherProblems], []);
});

test('a stored ranking the game cannot read is kept under a key of its own at the goal', async (t) => {
  const game = readGoals(1);
  const {page, url} = await session(t);
  await page.addInitScript((k) => {
    if (!sessionStorage.getItem('kyu-test-once')) {
      sessionStorage.setItem('kyu-test-once', '1');
      localStorage.setItem(k, 'not base64!');
    }
  }, key);
  await openGame(page, url, game.seed);
  await dismissError(page, /ファイルの末尾以降を読み込みました\nブラウザーに保存したランキングを読めません。.*別の名前で残します/);

  await play(page, game.parts[0]);
  const text = await dismissError(page, /読めなかった記録のファイルを kyu\/data\.dat\.unreadable-\d{8}-\d{6} として残し/);
  const copy = text.match(/kyu\/data\.dat\.unreadable-[0-9-]+/)[0];
  assert.equal(await stored(page, copy), 'not base64!');
  assert.deepEqual(runsOf(await stored(page)), [game.goals[0]]);
});

test('a goal\'s ranking the browser does not keep says why and what to do', async (t) => {
  const cases = [
    {what: 'the storage full', error: 'QuotaExceededError', reads: true,
     message: /^ブラウザーの保存領域がいっぱいです。.*\n.*ほかのサイトのデータ.*を消してください。/},
    {what: 'storage not allowed for the site', error: 'SecurityError', reads: false,
     message: /^ブラウザーがこのサイトのデータの保存を拒否した.*\n.*データの保存を許可してください。/},
  ];
  const game = readGoals(1);
  for (const c of cases) {
    await t.test(c.what, async (t2) => {
      const {page, url} = await session(t2);
      await page.addInitScript(([error, reads]) => {
        const refuse = () => { throw new DOMException('refused', error); };
        Storage.prototype.setItem = refuse;
        if (!reads) Storage.prototype.getItem = refuse;
      }, [c.error, c.reads]);
      await openGame(page, url, game.seed);
      await play(page, game.parts[0]);
      await dismissError(page, c.message);
    });
  }
});

test('replays and today\'s records, damaged or of other shapes, do not stop the page', async (t) => {
  const game = readGoals(1);
  const replay = (name) => `${key}.replay.${name}`;
  // A place's replay not ASCII, one of no place over a replay's 1 MB, a last run's, a stranger;
  // a day's record of today's strip not ASCII, its attempt's replay cut short.
  const values = {
    [replay('rank-07-0000012345-0000000000000001')]: 'caf\u00e9',
    [replay('rank-01-0000099999-0000000000000002')]: 'x'.repeat((1 << 20) + 1),
    [replay('last-00000001')]: '\u30ad\u30e5\u30fc',
    [replay('notes')]: 'none of the game\'s',
    [`${key}.today.2026-12-19`]: 'kyu-day 1\n\u30ad\u30e5\u30fc',
    [`${key}.today.2026-12-19-1`]: 'kyu',
  };
  const {page, url, problems} = await session(t);
  await page.addInitScript(([k, ranking, v]) => {
    if (sessionStorage.getItem('kyu-test-once')) return;
    sessionStorage.setItem('kyu-test-once', '1');
    localStorage.setItem(k, ranking);
    for (const [name, value] of Object.entries(v)) localStorage.setItem(name, value);
  }, [key, oneRunRanking(), values]);
  await openGame(page, url, game.seed);
  await play(page, game.parts[0]);
  const runs = [[7, 12345], game.goals[0]].sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  assert.deepEqual(runsOf(await stored(page)), runs);
  // The stored ranking took away the replay of no place alone.
  const left = await page.evaluate(
      (prefix) => Object.keys(localStorage).filter((k) => k.startsWith(prefix)), replay(''));
  for (const name of ['rank-07-0000012345-0000000000000001', 'last-00000001', 'notes']) {
    assert.ok(left.includes(replay(name)), `${name} stays`);
  }
  assert.ok(!left.includes(replay('rank-01-0000099999-0000000000000002')),
            'the replay of no place goes');
  assert.deepEqual(problems, []);
});
