// Measures the page: the size of each file as stored and as sent (gzip), and the time from
// the start of loading to the first frame of the title, over several cold loads and over as many
// second visits answered by the offline worker. In the same run it times the floor, floor.html:
// a page that fetches the same files at once and draws one frame, with and without compiling
// the memory image, and gives the game's median over each floor's. Last, where a cold load's time
// goes: when the last file has come, and the page's marks on the way to the title. With
// BASELINE=SITE_DIR another build of the site is loaded cold in the same rounds, beside them.
//   node web/tests/measure.mjs [LOADS]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {freshProfile, launch, serveSite, siteDir} from './browser.mjs';

const loads = Number(process.argv[2] ?? 10);
const files = ['index.html', 'kyu.js', 'kyu.wasm', 'kyu-gothic.woff2', 'gra.bmp', 'data.dat',
               'kyu-32.png', 'kyu-64.png', 'kyu-128.png', 'kyu-192.png', 'kyu-512.png', 'kyu.webmanifest',
               'sw.js'];
let stored = 0;
let sent = 0;
console.log('file                   stored      sent');
for (const f of files) {
  const size = fs.statSync(path.join(siteDir, f)).size;
  const gz = path.join(siteDir, f + '.gz');
  const wire = fs.existsSync(gz) ? fs.statSync(gz).size : size;
  stored += size;
  sent += wire;
  console.log(`${f.padEnd(20)} ${String(size).padStart(8)} ${String(wire).padStart(9)}`);
}
console.log(`${'all'.padEnd(20)} ${String(stored).padStart(8)} ${String(sent).padStart(9)}`);

// The site with the floor beside it, so both are served alike from one origin.
const here = path.dirname(fileURLToPath(import.meta.url));
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kyu-measure-'));
fs.cpSync(siteDir, dir, {recursive: true});
fs.copyFileSync(path.join(here, 'floor.html'), path.join(dir, 'floor.html'));
const {server, url} = await serveSite(dir);
const baseline = process.env.BASELINE ? await serveSite(process.env.BASELINE) : null;
const baselineCold = [];
const cold = [];
const warm = [];
const floor = [];
const floorCompiled = [];
// Of each cold load: when its last file came and when the page passed its marks.
const gamePhases = [];
const floorPhases = [];
const phases = (page) => page.evaluate(() => {
  const at = {files: 0};
  for (const e of performance.getEntriesByType('resource')) {
    if (/\/(kyu\.js|kyu\.wasm|gra\.bmp|kyu-gothic\.woff2|data\.dat)$/.test(e.name)) {
      at.files = Math.max(at.files, e.responseEnd);
    }
  }
  for (const e of performance.getEntriesByType('mark')) at[e.name] = e.startTime;
  return at;
});
const titleMs = async (page) => {
  await page.waitForFunction(() => window.kyuTitleShownMs !== undefined, null, {timeout: 30000});
  return page.evaluate(() => window.kyuTitleShownMs);
};
// A cold load of `address` in a browser of its own, fresh profile and all.
const coldLoad = async (address, times, seen) => {
  const profile = freshProfile();
  const {context, page} = await launch(profile);
  await page.goto(address);
  times.push(await titleMs(page));
  if (seen) seen.push(await phases(page));
  await context.close();
  fs.rmSync(profile, {recursive: true, force: true});
};
const floors = [() => coldLoad(url + 'floor.html', floor, floorPhases),
                () => coldLoad(url + 'floor.html?compile', floorCompiled)];
for (let n = 0; n < loads; ++n) {
  // The floors before the game in one round and after it in the next, so neither gains from
  // what the machine happens to be doing.
  if (n % 2 === 0) for (const f of floors) await f();
  const profile = freshProfile();
  const {context, page} = await launch(profile);
  await page.goto(url);
  cold.push(await titleMs(page));
  gamePhases.push(await phases(page));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.goto(url);
  warm.push(await titleMs(page));
  await context.close();
  fs.rmSync(profile, {recursive: true, force: true});
  if (n % 2 === 1) for (const f of floors) await f();
  if (baseline) await coldLoad(baseline.url, baselineCold);
}
server.close();
if (baseline) baseline.server.close();
fs.rmSync(dir, {recursive: true, force: true});
const ms = (t) => `${t.toFixed(0)} ms`;
const median = (times) => times[times.length >> 1];
for (const [what, times] of [['cold loads from 127.0.0.1', cold], ['second visits from the worker', warm],
                             ['cold loads of the floor', floor],
                             ['cold loads of the floor compiling', floorCompiled]]) {
  times.sort((a, b) => a - b);
  console.log(`load to title over ${loads} ${what}: median ${ms(median(times))},` +
              ` fastest ${ms(times[0])}, slowest ${ms(times[times.length - 1])}`);
}
console.log(`cold load over the floor: ${(median(cold) / median(floor)).toFixed(2)}x,` +
            ` over the floor compiling: ${(median(cold) / median(floorCompiled)).toFixed(2)}x`);
if (baseline) {
  baselineCold.sort((a, b) => a - b);
  console.log(`baseline ${process.env.BASELINE}: load to title over ${loads} cold loads: median` +
              ` ${ms(median(baselineCold))}, over the floor:` +
              ` ${(median(baselineCold) / median(floor)).toFixed(2)}x`);
}
const phase = (seen, name) => {
  const times = seen.map((at) => at[name]).filter((t) => t !== undefined).sort((a, b) => a - b);
  return times.length ? median(times).toFixed(0) : 'never';
};
const game = (name) => phase(gamePhases, name);
console.log(`where a cold load's time goes, medians in ms from the start of loading:\n` +
            `  game:  last file in ${game('files')}, program run ${game('kyu-program')},` +
            ` hint laid out ${game('kyu-hint')}, main begun ${game('kyu-main')},` +
            ` title ${game('kyu-title')}\n` +
            `  floor: last file in ${phase(floorPhases, 'files')},` +
            ` title ${median(floor).toFixed(0)}`);
