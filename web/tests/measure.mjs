// Measures the page: the size of each file as stored and as sent (gzip), and the time from
// the start of loading to the first frame of the title, over several cold loads and over as many
// second visits answered by the offline worker.
//   node web/tests/measure.mjs [LOADS]
import fs from 'node:fs';
import path from 'node:path';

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

const {server, url} = await serveSite();
const cold = [];
const warm = [];
const titleMs = async (page) => {
  await page.waitForFunction(() => window.kyuTitleShownMs !== undefined, null, {timeout: 30000});
  return page.evaluate(() => window.kyuTitleShownMs);
};
for (let n = 0; n < loads; ++n) {
  const profile = freshProfile();
  const {context, page} = await launch(profile);
  await page.goto(url);
  cold.push(await titleMs(page));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.goto(url);
  warm.push(await titleMs(page));
  await context.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
server.close();
const ms = (t) => `${t.toFixed(0)} ms`;
for (const [what, times] of [['cold loads from 127.0.0.1', cold], ['second visits from the worker', warm]]) {
  times.sort((a, b) => a - b);
  console.log(`load to title over ${loads} ${what}: median ${ms(times[times.length >> 1])},` +
              ` fastest ${ms(times[0])}, slowest ${ms(times[times.length - 1])}`);
}
