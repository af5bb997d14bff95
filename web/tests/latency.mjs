// Measures how soon a tap on the page's pad shows on the screen beside how soon a key press
// does, in one browser: a phone's (390 x 844 CSS px at 3x, touch), on the title, the level
// moved right and left by turns, by taps and mouse clicks on the pad's → and ← and by the
// keyboard's Right and Left, each sent through the browser's own input (DevTools' Input
// domain). For each it gives the median time from the event's time stamp to the page's hearing
// it, to the game's put on the canvas and to the next animation frame after that put, in
// blocks of taps, clicks and keys taken by turns so that none gains from what the machine
// happens to be doing. ALL=1 prints every sample too.
//   node web/tests/latency.mjs [ROUNDS]
import {freshProfile, launch, serveSite} from './browser.mjs';

const rounds = Number(process.argv[2] ?? 5);
const perBlock = 10;

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const {server, url} = await serveSite();
const profile = freshProfile();
const {context, page} = await launch(profile, {
  viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
});
// From each event to the put it brought and to the frame after that put.
await page.addInitScript(() => {
  window.kyuLatency = [];
  let pending = null;
  const heard = (kind) => (e) => {
    if (e.isTrusted) pending = {kind, at: e.timeStamp, seen: performance.now()};
  };
  addEventListener('keydown', heard('key'), true);
  addEventListener('pointerdown', (e) => heard(e.pointerType === 'touch' ? 'tap' : 'click')(e),
                   true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    const done = put.apply(this, args);
    if (pending) {
      const p = pending;
      pending = null;
      const putAt = performance.now();
      requestAnimationFrame(() => {
        window.kyuLatency.push({kind: p.kind, seen: p.seen - p.at, put: putAt - p.at,
                                frame: performance.now() - p.at});
      });
    }
    return done;
  };
});
await page.goto(url);
await page.waitForFunction(() => window.kyuTitleShownMs !== undefined, null, {timeout: 30000});
await page.waitForTimeout(500);

const cdp = await context.newCDPSession(page);
const centre = async (selector) => {
  const box = await page.locator(selector).boundingBox();
  return {x: box.x + box.width / 2, y: box.y + box.height / 2};
};
const tap = async (point) => {
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
};
const click = async (point) => {
  const at = {...point, button: 'left', clickCount: 1};
  await cdp.send('Input.dispatchMouseEvent', {type: 'mousePressed', ...at});
  await cdp.send('Input.dispatchMouseEvent', {type: 'mouseReleased', ...at});
};
const key = async (code, keyCode) => {
  const event = {code, key: code, windowsVirtualKeyCode: keyCode};
  await cdp.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...event});
  await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
};

for (let r = 0; r < rounds; ++r) {
  // A key hides the pad; the first touch after shows it again and is not counted.
  await tap({x: 5, y: 5});
  await page.locator('#pad').waitFor({state: 'visible'});
  const right = await centre('#pad button[data-code="ArrowRight"]');
  const left = await centre('#pad button[data-code="ArrowLeft"]');
  for (let n = 0; n < perBlock; ++n) {
    await tap(n % 2 ? left : right);
    await page.waitForTimeout(60);
  }
  for (let n = 0; n < perBlock; ++n) {
    await click(n % 2 ? left : right);
    await page.waitForTimeout(60);
  }
  for (let n = 0; n < perBlock; ++n) {
    await key(n % 2 ? 'ArrowLeft' : 'ArrowRight', n % 2 ? 37 : 39);
    await page.waitForTimeout(60);
  }
}
await page.waitForTimeout(200);
const samples = await page.evaluate(() => window.kyuLatency);
const of = (kind, field) => samples.filter((s) => s.kind === kind).map((s) => s[field]);
const row = (kind) => {
  const cell = (field) => `${median(of(kind, field)).toFixed(2).padStart(8)} ms`;
  return `${kind.padEnd(4)} ${String(of(kind, 'put').length).padStart(4)} ${cell('seen')}` +
         ` ${cell('put')}   ${cell('frame')}`;
};
console.log('     runs  to the page   to the put  to the frame (medians, from the event\'s time)');
console.log(row('tap'));
console.log(row('click'));
console.log(row('key'));
console.log(`tap - key, to the frame: ${(median(of('tap', 'frame')) - median(of('key', 'frame'))).toFixed(2)} ms` +
            ' (goal: within one frame, 16.7 ms)');
if (process.env.ALL) console.log(JSON.stringify(samples.map((s) => [s.kind, Math.round(s.seen), Math.round(s.frame)])));
await context.close();
server.closeAllConnections();
server.close();
