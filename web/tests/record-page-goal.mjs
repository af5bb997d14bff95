// Records tests/core/catalogue/page-goal.kyu-replay: the first run to the goal of goals-1.txt
// (web/host's kyu-frames writes it) played on the page, as its ファイルに保存 saves it. The
// desktop's kyu --verify checks the file (tests/core/verify_test.sh), and replays.test.mjs that
// the page still records it so. Run after web/test.sh has built the page and the frames:
//   node web/tests/record-page-goal.mjs
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {freshProfile, launch, openGame, playSteps, readGoals, saveReplay, serveSite} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(here, '../../tests/core/catalogue/page-goal.kyu-replay');
const game = readGoals(1);
const profile = freshProfile();
const {server, url} = await serveSite();
const browser = await launch(profile);
try {
  await openGame(browser.page, url, game.seed);
  await playSteps(browser.page, game.parts[0]);
  const saved = await saveReplay(browser.page);
  if (!/^result goal /m.test(saved.text)) throw new Error(`the run did not reach the goal:\n${saved.text}`);
  fs.writeFileSync(out, saved.text);
  console.log(`record-page-goal: ${out} (${saved.text.length} bytes, saved as ${saved.name})`);
} finally {
  await browser.context.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
