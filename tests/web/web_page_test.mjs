// web_page_test.mjs -- the show's web page in a real browser (the system Chromium, headless,
// driven by playwright-core): its canvas against introtool show's frames, from file:// and from
// a web server, the keys, the music it hands Web Audio against introtool music, its pacing on
// 120, 144 and 30 Hz displays, on a phone: the picture fitted, and taps walking the show whose
// key script replays through introtool show to the same frames; and the software device's span
// tests of the same web build in the browser's engine. Most checks use the page built for the
// tests (TEST_PAGE, which reads ?frames=, ?step=manual and ?record=); the shipped PAGE is checked
// to read none of them, and both to be good citizens: keys with Ctrl, Cmd or Alt left to the
// browser, a bounded audio queue, a hidden page that stops and goes on with its music in step.
//   node web_page_test.mjs PAGE INTROTOOL WORKDIR [--test-page TEST_PAGE] [--screenshot FILE]
// (TEST_PAGE defaults to intro-test.html beside PAGE.)
// Exit status 0 when every check passes, 1 otherwise, 77 (under CI=true: 1) when the page or
// playwright-core is missing (a build without the web preset).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { skip } from './skip.mjs';

const [pagePath, introtool, workDir] = process.argv.slice(2);
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshotPath = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!pagePath || !introtool || !workDir) {
  console.error('usage: node web_page_test.mjs PAGE INTROTOOL WORKDIR [--test-page TEST_PAGE] [--screenshot FILE]');
  process.exit(2);
}
const testPageAt = process.argv.indexOf('--test-page');
const testPagePath = testPageAt > 0 ? process.argv[testPageAt + 1] : path.join(path.dirname(pagePath), 'intro-test.html');
for (const page of [pagePath, testPagePath]) {
  if (!fs.existsSync(page)) skip(`no page at ${page} (build the web preset)`);
}
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('playwright-core is not installed (npm ci in tests/web)');
}
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
fs.mkdirSync(workDir, { recursive: true });
const userDataDir = fs.mkdtempSync(path.join(workDir, 'profile-'));

// --- Reading what introtool writes --------------------------------------------------------

// An 8-bit RGB or RGBA, non-interlaced PNG as RGB bytes.
function decodePng(file) {
  const data = fs.readFileSync(file);
  let offset = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error(`${file}: unsupported PNG`);
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  if (channels === 3) return { width, height, rgb: pixels };
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return { width, height, rgb };
}

// The samples of a 16-bit PCM WAV file.
function wavSamples(file) {
  const data = fs.readFileSync(file);
  let offset = 12;
  while (offset + 8 <= data.length) {
    const id = data.toString('latin1', offset, offset + 4);
    const size = data.readUInt32LE(offset + 4);
    if (id === 'data') {
      const body = data.subarray(offset + 8, offset + 8 + size);
      return new Int16Array(body.buffer.slice(body.byteOffset, body.byteOffset + body.length));
    }
    offset += 8 + size + (size & 1);
  }
  throw new Error(`${file}: no data chunk`);
}

// The music a page handed Web Audio (?record=S), as 16-bit samples.
async function recordedMusic(page) {
  const recorded = Buffer.from(await page.evaluate(() => {
    const bytes = new Uint8Array(window.introTest.audio.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode(...bytes.subarray(i, i + 4096));
    return btoa(text);
  }), 'base64');
  return new Int16Array(recorded.buffer, recorded.byteOffset, recorded.length / 2);
}

function introtoolFrames(name, frames, every, keys, release = null) {
  const dir = path.join(workDir, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  const args = ['show', '--frames', String(frames), '--png-dir', dir, '--png-every', String(every)];
  if (keys) args.push('--keys', keys);
  if (release) args.push('--release', release);
  execFileSync(introtool, args, { stdio: 'inherit' });
  return (frame) => decodePng(path.join(dir, `frame-${String(frame).padStart(6, '0')}.png`));
}

// The number of Render calls introtool show makes before the program ends by itself.
function introtoolRenderCount(frames, keys) {
  const output = execFileSync('bash', ['-c', `"$0" show --frames ${frames} --keys "$1" --trace /dev/stdout | grep -c '^frame '`,
                                       introtool, keys]);
  return Number(String(output).trim());
}

// --- The page (waits poll on a timer: the paced checks replace the show thread's requestAnimationFrame) ------------------------------------------------------------------------------

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// A fresh profile each (playwright passes it as --user-data-dir); nothing is ever downloaded.
async function launch(name, options) {
  return chromium.launchPersistentContext(fs.mkdtempSync(path.join(userDataDir, name)), {
    executablePath: browserPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    ...options,
  });
}
const browser = await launch('desktop-', { viewport: { width: 800, height: 600 } });
// A phone held upright: a 390x844 touch viewport at three device pixels to the CSS pixel.
const phone = await launch('phone-', { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
                                       deviceScaleFactor: 3 });
const pageUrl = pathToFileURL(path.resolve(testPagePath)).href;
const shippedUrl = pathToFileURL(path.resolve(pagePath)).href;

// The worker's own script before the show's (window.introWorkerPrelude): `prelude`, and with
// `display` a display clock of its own. The browser's word on a deprecated feature any page used
// is kept in `deprecations`.
const deprecations = [];
async function openPage(query, { display, prelude, context = browser, url = pageUrl } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'warning' || message.type() === 'error') console.log(`page ${message.type()}: ${message.text()}`);
    if (/deprecated/i.test(message.text())) deprecations.push(message.text());
  });
  if (prelude) await page.addInitScript((text) => { window.introWorkerPrelude = text; }, prelude);
  if (display) {
    // The display's refresh, made deterministic: the show's thread's requestAnimationFrame fires
    // on display time stepping 1000/hz ms, as fast as it takes it, for `seconds` of display time.
    await page.addInitScript(({ hz, seconds }) => {
      window.introWorkerPrelude = (window.introWorkerPrelude || '') + `{
        let tick = 0;
        self.requestAnimationFrame = (callback) => {
          if (tick >= ${Math.round(hz * seconds)}) {
            self.postMessage({ state: { displayDone: true } });
            return 0;
          }
          const now = (tick++ * 1000) / ${hz};
          setTimeout(() => callback(now), 0);
          return tick;
        };
      }\n`;
    }, display);
  }
  await page.goto(`${url}${query}`);
  await page.waitForFunction(() => window.introTest && (window.introTest.done || window.introTest.error), null,
                             { timeout: 120000, polling: 50 });
  const error = await page.evaluate(() => window.introTest.error);
  if (error) throw new Error(`the page failed: ${error}`);
  return page;
}

// The picture in the page's canvas, R, G, B per pixel.
async function canvasRgb(page) {
  return Buffer.from(await page.evaluate(() => window.introTest.pixels()), 'base64');
}

function sameFrame(rgb, png) {
  return png.width === 640 && png.height === 480 && Buffer.compare(rgb, png.rgb) === 0;
}

// The screen y of list row i's glyphs (the menu's rows start at grid row 8, 4 pixels down).
const rowY = (i) => 196 + 24 * i;

// Where picture point (x, y) is in the page's CSS pixels.
async function pagePoint(page, x, y) {
  const box = await page.evaluate(() => {
    const rect = document.getElementById('screen').getBoundingClientRect();
    return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
  });
  return [box.left + ((x + 0.5) * box.width) / 640, box.top + ((y + 0.5) * box.height) / 480];
}

// Where the picture, the sound prompt and the controls are, and whether the page could scroll.
async function pageLayout(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const rect = document.getElementById(id).getBoundingClientRect();
      return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width,
               height: rect.height };
    };
    const screen = document.getElementById('screen');
    const note = document.getElementById('sound-note');
    return {
      width: innerWidth, height: innerHeight,
      scrolls: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
      screen: box('screen'), smooth: !['pixelated', 'crisp-edges'].includes(getComputedStyle(screen).imageRendering),
      note: box('sound-note'), noteText: note.textContent, noteFont: parseFloat(getComputedStyle(note).fontSize),
      quit: box('quit'), controlsShown: document.getElementById('controls').classList.contains('shown'),
      touchAction: getComputedStyle(document.body).touchAction, userSelect: getComputedStyle(document.body).userSelect,
    };
  });
}

const inside = (inner, outer) => inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 &&
  inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// A phone: the picture fitted to the screen upright and on its side, taps walking the menu to
// the end screen with the frames of introtool show given the page's key script, and the button
// that does what ESC does.
async function phoneChecks() {
  const viewport = { left: 0, top: 0, right: 390, bottom: 844 };
  const page = await openPage('?step=manual', { context: phone });
  const upright = await pageLayout(page);
  check(Math.abs(upright.screen.width - 390) < 0.5 && Math.abs(upright.screen.height - 292.5) < 0.5 &&
        Math.abs(upright.screen.top + upright.screen.bottom - 844) < 1 && upright.smooth && !upright.scrolls,
        'upright on a phone the picture fills the width, centred, smoothed, and the page cannot scroll: ' +
        JSON.stringify(upright.screen));
  check(upright.touchAction === 'none' && upright.userSelect === 'none',
        'no double-tap zoom, no panning and no text selection on the page');
  check(upright.noteText === 'tap here for sound' && upright.noteFont >= 14 && inside(upright.note, viewport) &&
        upright.note.top >= upright.screen.bottom, `the sound prompt reads "${upright.noteText}" under the picture`);
  check(upright.controlsShown && inside(upright.quit, viewport) && !overlaps(upright.quit, upright.screen) &&
        upright.quit.width >= 44,
        `the end button shows on a touch screen, outside the picture, big enough for a finger: ${JSON.stringify(upright.quit)}`);

  // Menu visible from frame 17. Taps: the fourth row (OPTION03: three DOWN, RETURN), then at once
  // the second (queued: two UP, RETURN); START GAME, to the credits; the black under the picture,
  // SPACE, to the exit fade; then on to the end.
  const tap = async (x, y) => page.touchscreen.tap(...(await pagePoint(page, x, y)));
  const stepTo = (frame) => page.evaluate((last) => window.introTest.step(last - window.introTest.composed), frame);
  const shots = {};
  await stepTo(40);
  await tap(300, rowY(3));
  await tap(300, rowY(1));
  await stepTo(70);
  shots[70] = await canvasRgb(page);
  await tap(272, rowY(5));
  await stepTo(150);
  shots[150] = await canvasRgb(page);
  await page.touchscreen.tap(195, 800);
  await stepTo(170);
  shots[170] = await canvasRgb(page);
  while (await page.evaluate(() => window.introTest.step(1))) { /* one frame a call, to the end */ }
  const [composed, endShown] = await page.evaluate(() => [
    window.introTest.composed, getComputedStyle(document.getElementById('end')).display !== 'none']);
  const script = await page.evaluate(() => window.introKeyScript());
  const expectedScript = 'DOWN@41,DOWN@43,DOWN@45,RETURN@47,UP@49,UP@51,RETURN@53,' +
                         'DOWN@71,DOWN@73,DOWN@75,DOWN@77,RETURN@79,SPACE@151';
  check(script === expectedScript, `the taps made the key script ${script}`);
  const replay = introtoolFrames('taps', 170, 10, script);
  for (const frame of [70, 150, 170]) {
    check(sameFrame(shots[frame], replay(frame)),
          `after the taps, frame ${frame} equals introtool show --keys with the page's script`);
  }
  const renders = introtoolRenderCount(2000, script);
  check(composed === renders + 1 && endShown,
        `the taps end the show after ${renders} frames like introtool show, and the end screen shows`);
  await page.close();

  // The end button is ESC, in the pass after the tap.
  const quitting = await openPage('?step=manual', { context: phone });
  await quitting.evaluate(() => window.introTest.step(30));
  await quitting.locator('#quit').tap();
  await quitting.evaluate(() => window.introTest.step(5));
  const quitScript = await quitting.evaluate(() => window.introKeyScript());
  const quitState = await quitting.evaluate(() => [window.introTest.ended, window.introTest.composed]);
  check(quitScript === 'ESC@31' && quitState[0] && quitState[1] === introtoolRenderCount(100, quitScript) + 1,
        `the end button ends the show as ESC does: ${quitScript}`);
  await quitting.close();

  // On its side: 844x390, the picture as tall as the screen, centred.
  const sideways = await openPage('?frames=700', { context: phone });
  await sideways.setViewportSize({ width: 844, height: 390 });
  // The page fits the picture in its resize handler, which the browser runs at its next
  // rendering update, before that update's animation frame callbacks: on a busy machine the
  // layout read at once can still be the upright one.
  await sideways.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
  const side = await pageLayout(sideways);
  check(Math.abs(side.screen.height - 390) < 0.5 && Math.abs(side.screen.width - 520) < 0.5 &&
        Math.abs(side.screen.left + side.screen.right - 844) < 1 && !side.scrolls,
        `on its side the picture fills the height, centred: ${JSON.stringify(side.screen)}`);
  if (screenshotPath) {
    await sideways.screenshot({ path: screenshotPath.replace(/(\.png)?$/, '-landscape.png') });
    await sideways.setViewportSize({ width: 390, height: 844 });
    await sideways.screenshot({ path: screenshotPath.replace(/(\.png)?$/, '-portrait.png') });
  }
  await sideways.close();
}

// The shipped page reads no parameter of its address; the keys with Ctrl, Cmd or Alt are the
// browser's; the music waits at most two stretches, whatever the worker's delays; a hidden page
// stops the show and its music, and shown again they go on together.
async function citizenChecks() {
  // A link with the test parameters to the shipped page plays the show as any other link. Its
  // tab reads the show's title, its icon is a PNG (the first ball of the starfield).
  const dumped = execFileSync(introtool, ['release', 'dump', pagePath], { encoding: 'utf8' });
  const ownTitle = dumped.match(/^title "(.*)"$/m)[1].trim().replace(/ +/g, ' ');
  for (const query of ['?frames=17', '?step=manual', '?record=100000000']) {
    const page = await openPage(query, { url: shippedUrl });
    await page.waitForFunction(() => window.introTest.composed >= 60, null, { timeout: 30000, polling: 50 });
    const seen = await page.evaluate(() => ({ audio: window.introTest.audio, test: 'audioTime' in window.introTest,
                                              icon: document.querySelector('link[rel=icon]')?.href ?? '' }));
    const title = await page.title();
    check(seen.audio === null && !seen.test && title === ownTitle && seen.icon.startsWith('data:image/png;base64,iVBOR'),
          `the shipped page ignores ${query}: the show plays on, in a tab named "${title}" with its icon`);
    await page.close();
  }

  // Keys: a plain F toggles full screen; with Ctrl, Cmd or Alt, neither F nor the show's keys
  // are the page's.
  const keyCases = [
    { keys: ['f'], fullScreen: 1, script: '' },
    { keys: ['Control+f'], fullScreen: 0, script: '' },
    { keys: ['Meta+f'], fullScreen: 0, script: '' },
    { keys: ['Alt+f'], fullScreen: 0, script: '' },
    { keys: ['Control+ArrowDown', 'Alt+Enter'], fullScreen: 0, script: '' },
    { keys: ['ArrowDown'], fullScreen: 0, script: 'DOWN@11' },
  ];
  for (const c of keyCases) {
    const page = await openPage('?step=manual');
    await page.evaluate(() => {
      window.fullScreenAsked = 0;
      document.documentElement.requestFullscreen = () => {
        ++window.fullScreenAsked;
        return Promise.resolve();
      };
    });
    await page.evaluate(() => window.introTest.step(10));
    for (const key of c.keys) await page.keyboard.press(key);
    await page.evaluate(() => window.introTest.step(10));
    const asked = await page.evaluate(() => window.fullScreenAsked);
    const script = await page.evaluate(() => window.introKeyScript());
    check(asked === c.fullScreen && script === c.script,
          `${c.keys.join(' ')}: full screen asked ${asked} time(s) (${c.fullScreen}), the show's keys "${script}"`);
    await page.close();
  }

  // The worker, stalled: it answers nothing for 300 ms (six stretches' time), twice. The music
  // waiting in the worklet stays at most two stretches, then and afterwards.
  const stalledWorker = `{
    const handOver = MessagePort.prototype.postMessage;
    let replies = 0, handed = 0;
    MessagePort.prototype.postMessage = function (message, transfer) {
      if (message && message.samples) {
        if (++replies % 20 === 0) {
          const until = performance.now() + 300;
          while (performance.now() < until) { /* a stalled worker */ }
        }
        handed += message.samples.length / 2;
        self.postMessage({ state: { handed, replies } });
      }
      return handOver.call(this, message, transfer);
    };
  }\n`;
  const slow = await openPage('', { prelude: stalledWorker });
  await slow.mouse.click(400, 300);
  await slow.waitForFunction(() => window.introTest.replies > 50, null, { timeout: 30000, polling: 50 });
  const waited = await slow.evaluate(() => window.introTest.musicWaiting);
  check(waited > 0 && waited <= 2 * 2048, `late music never piles up: at most ${waited} frames waited (2 stretches: 4096)`);
  await slow.close();

  // Hidden for two seconds behind another tab, and back: neither the frames nor the music moved
  // meanwhile, and afterwards both go on at their pace, in step as they were. Playwright keeps
  // every page it drives visible (it emulates focus), so this browser is driven over its
  // DevTools protocol alone.
  const counting = `{
    const handOver = MessagePort.prototype.postMessage;
    let handed = 0;
    MessagePort.prototype.postMessage = function (message, transfer) {
      if (message && message.samples) {
        handed += message.samples.length / 2;
        self.postMessage({ state: { handed } });
      }
      return handOver.call(this, message, transfer);
    };
  }\n`;
  const bare = await bareBrowser();
  try {
    const shown = await bare.open(`${pageUrl}`, `window.introWorkerPrelude = ${JSON.stringify(counting)};`);
    await bare.until(shown, 'window.introTest && window.introTest.done');
    await bare.click(shown, 400, 300);
    await bare.until(shown, 'window.introTest.handed > 44100');
    const where = () => bare.evaluate(shown, `window.introTest.sync().then((frames) => ({ frames,
      music: window.introTest.handed / 44100, hidden: document.hidden }))`);
    const before = await where();
    const other = await bare.open('about:blank');
    await bare.front(other);
    await bare.wait(300);
    const hiddenFrom = await where();
    await bare.wait(2000);
    const hiddenTo = await where();
    await bare.front(shown);
    await bare.wait(2000);
    const after = await where();
    check(hiddenFrom.hidden && hiddenTo.hidden && !after.hidden, 'the page is hidden behind another tab and shown again');
    check(hiddenTo.frames - hiddenFrom.frames <= 1 && hiddenTo.music - hiddenFrom.music <= 0.1,
          `hidden for 2 s: ${hiddenTo.frames - hiddenFrom.frames} frames, ${(hiddenTo.music - hiddenFrom.music).toFixed(2)} s of music`);
    const framesOn = (after.frames - hiddenTo.frames) / 60, musicOn = after.music - hiddenTo.music;
    check(framesOn > 1.5 && musicOn > 1.5,
          `shown again, the show and its music go on: ${framesOn.toFixed(2)} s of frames, ${musicOn.toFixed(2)} s of music`);
    const lag = (at) => at.music - at.frames / 60;
    check(Math.abs(lag(after) - lag(before)) <= 0.15,
          `and in step: the music ${lag(before).toFixed(3)} s ahead of the frames before, ${lag(after).toFixed(3)} s after`);
  } finally {
    bare.close();
  }
}

// Chromium on its DevTools protocol, without playwright: pages opened, brought to the front,
// clicked and asked, nothing emulated.
async function bareBrowser() {
  const { ws: WebSocket } = createRequire(import.meta.url)('playwright-core/lib/utilsBundle');
  const chrome = spawn(browserPath, ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                                     '--remote-debugging-port=0', `--user-data-dir=${fs.mkdtempSync(path.join(userDataDir, 'bare-'))}`,
                                     'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    chrome.stderr.on('data', (data) => {
      text += data;
      const found = text.match(/DevTools listening on (ws:\S+)/);
      if (found) resolve(found[1]);
    });
    chrome.on('exit', () => reject(new Error(`chromium ended: ${text}`)));
  });
  const socket = new WebSocket(address);
  await new Promise((resolve) => socket.on('open', resolve));
  let lastId = 0;
  const answers = new Map();
  socket.on('message', (message) => {
    const data = JSON.parse(message);
    if (!answers.has(data.id)) return;
    answers.get(data.id)(data);
    answers.delete(data.id);
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = ++lastId;
    answers.set(id, (data) => (data.error ? reject(new Error(`${method}: ${data.error.message}`)) : resolve(data.result)));
    socket.send(JSON.stringify({ id, method, params, sessionId }));
  });
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const evaluate = async (page, expression) => {
    const { result, exceptionDetails } = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true },
                                                    page.sessionId);
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
  return {
    async open(url, before = '') {
      const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
      const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
      await send('Page.enable', {}, sessionId);
      if (before) await send('Page.addScriptToEvaluateOnNewDocument', { source: before }, sessionId);
      await send('Page.navigate', { url }, sessionId);
      return { targetId, sessionId };
    },
    front: (page) => send('Target.activateTarget', { targetId: page.targetId }),
    async click(page, x, y) {
      for (const type of ['mousePressed', 'mouseReleased']) {
        await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 }, page.sessionId);
      }
    },
    evaluate,
    async until(page, expression, timeout = 30000) {
      for (const start = Date.now(); !(await evaluate(page, `!!(${expression})`)); await wait(50)) {
        if (Date.now() - start > timeout) throw new Error(`not within ${timeout} ms: ${expression}`);
      }
    },
    wait,
    close() {
      socket.close();
      chrome.kill();
    },
  };
}

try {
  // Frames 17 (the first drawn scene), 300 and 1000, stepped unpaced; 17 from a web server as
  // well as from file://.
  const first = introtoolFrames('first', 17, 17, null);
  const plain = introtoolFrames('plain', 1000, 100, null);
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(fs.readFileSync(testPagePath));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const servedUrl = `http://127.0.0.1:${server.address().port}/intro.html`;
  const frameCases = [
    { query: '?frames=17', frame: 17 },
    { query: '?frames=300', frame: 300 },
    { query: '?frames=1000', frame: 1000 },
    { query: '?frames=17', frame: 17, url: servedUrl },
  ];
  for (const c of frameCases) {
    const page = await openPage(c.query, { url: c.url });
    const expected = c.frame === 17 ? first(17) : plain(c.frame);
    check(sameFrame(await canvasRgb(page), expected),
          `canvas of frame ${c.frame}${c.url ? ' (from a web server)' : ''} equals introtool show's PNG`);
    await page.close();
  }
  server.close();

  // Real key presses, composed frame by frame: DOWN held (repeating), RETURN tapped between two
  // frames, SPACE to the credits, SPACE again to the exit fade and the end.
  const script = 'DOWN@100-120,RETURN@140,SPACE@200,SPACE@400';
  const keyed = introtoolFrames('keyed', 600, 10, script);
  const renders = introtoolRenderCount(2000, script);
  const page = await openPage('?step=manual');
  // Composes up to frame `frame`; a key pressed now is seen from the next frame on.
  const stepTo = (frame) => page.evaluate((last) => window.introTest.step(last - window.introTest.composed), frame);
  await stepTo(99);
  await page.keyboard.down('ArrowDown');
  await stepTo(120);
  await page.keyboard.up('ArrowDown');
  await stepTo(139);
  await page.keyboard.press('Enter');
  await stepTo(150);
  check(sameFrame(await canvasRgb(page), keyed(150)), 'DOWN held and RETURN tapped: frame 150 equals introtool show --keys');
  await stepTo(199);
  await page.keyboard.press('Space');
  await stepTo(260);
  check(sameFrame(await canvasRgb(page), keyed(260)), 'SPACE: the cross-fade to the credits, frame 260 equals introtool show --keys');
  await stepTo(399);
  await page.keyboard.press('Space');
  await stepTo(420);
  check(sameFrame(await canvasRgb(page), keyed(420)), 'SPACE again: the exit fade, frame 420 equals introtool show --keys');
  while (await page.evaluate(() => window.introTest.step(1))) { /* one frame a call, to the end */ }
  const state = await page.evaluate(() => [window.introTest.composed, window.introTest.ended,
                                           getComputedStyle(document.getElementById('end')).display]);
  check(state[0] === renders + 1 && state[1] && state[2] !== 'none',
        `the show ends after ${renders} frames like introtool show, and the end screen shows (page: ${state[0] - 1})`);
  const recordedScript = await page.evaluate(() => window.introKeyScript());
  check(recordedScript === script, `the page's key script is the keys it was handed: ${recordedScript}`);
  await page.close();

  // The music the page hands Web Audio after a click: the lead-in the show's start-up renders
  // before the player is marked playing (two stream halves, 20 ticks of silence), then the first
  // two seconds of the song, equal to introtool music (which starts without a lead-in).
  const leadIn = 20 * 882 * 2;
  const wav = path.join(workDir, 'music.wav');
  execFileSync(introtool, ['music', '--seconds', '2', '--out', wav], { stdio: 'inherit' });
  const expectedMusic = wavSamples(wav);
  const musicPage = await openPage('?record=2.4');
  await musicPage.mouse.click(400, 300);
  await musicPage.waitForFunction(() => window.introTest.audio !== null, null, { timeout: 60000, polling: 50 });
  check(await musicPage.evaluate(() => getComputedStyle(document.getElementById('sound-note')).display === 'none'),
        'the sound prompt has gone once the music plays');
  const handed = await recordedMusic(musicPage);
  check(handed.length === leadIn + 2 * 88200 && handed.subarray(0, leadIn).every((sample) => sample === 0),
        'the music handed to Web Audio starts with the 0.4 s lead-in of silence');
  const song = handed.subarray(leadIn);
  check(expectedMusic.length === 2 * 88200 && song.every((sample, i) => sample === expectedMusic[i]),
        'then 2 s of music (88200 stereo frames) equal introtool music');
  await musicPage.close();

  // A whole release (examples/skybound) patched into the page: frame 300 and the first two
  // seconds of music are show --release's and music --release's. A damaged pack: one line on
  // the page and in the console, and the page's own show.
  const release = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'examples', 'skybound',
                            'release.txt');
  const releasePage = path.join(workDir, 'release.html');
  execFileSync(introtool, ['release', 'patch', testPagePath, release, '--out', releasePage], { stdio: 'ignore' });
  const releaseFrames = introtoolFrames('release', 300, 300, null, release);
  const releaseUrl = pathToFileURL(releasePage).href;
  const patched = await openPage('?frames=300', { url: releaseUrl });
  check(sameFrame(await canvasRgb(patched), releaseFrames(300)),
        'a page patched with a whole release draws frame 300 as introtool show --release');
  const releaseTitle = await patched.title();
  // (A tab's title has its runs of spaces collapsed.)
  check(releaseTitle === '>> SKYBOUND RACER +12 <<', `and its tab reads the release's title: "${releaseTitle}"`);
  await patched.close();
  const releaseWav = path.join(workDir, 'release.wav');
  execFileSync(introtool, ['music', '--release', release, '--seconds', '2', '--out', releaseWav], { stdio: 'ignore' });
  const expectedRelease = wavSamples(releaseWav);
  const releaseMusic = await openPage('?record=2.4', { url: releaseUrl });
  await releaseMusic.mouse.click(400, 300);
  await releaseMusic.waitForFunction(() => window.introTest.audio !== null, null, { timeout: 60000, polling: 50 });
  const releaseSong = (await recordedMusic(releaseMusic)).subarray(leadIn);
  check(releaseSong.length === expectedRelease.length && releaseSong.every((sample, i) => sample === expectedRelease[i]),
        'and plays the release\'s song as introtool music --release does');
  await releaseMusic.close();
  const html = fs.readFileSync(releasePage, 'latin1');
  const damagedPage = path.join(workDir, 'damaged.html');
  fs.writeFileSync(damagedPage, html.replace(/(<script id="intro-release"[^>]*>)([A-Za-z0-9+/]{40})([A-Za-z0-9+/])/,
                                             (all, tag, head, c) => tag + head + (c === 'A' ? 'B' : 'A')), 'latin1');
  // The texts are in the block, not in the pack: they stay the release's.
  const textsOnly = path.join(workDir, 'release-texts.txt');
  fs.writeFileSync(textsOnly, fs.readFileSync(release, 'utf8').split('\n')
    .filter((line) => !/^(logo|signature|song|ring) /.test(line)).join('\n'));
  const ownText = introtoolFrames('release-texts', 17, 17, null, textsOnly);
  const damaged = await openPage('?frames=17', { url: pathToFileURL(damagedPage).href });
  const note = await damaged.evaluate(() => document.getElementById('release-note')?.textContent ?? '');
  check(note.startsWith('the release pack\'s checksum does not match') && sameFrame(await canvasRgb(damaged), ownText(17)),
        `a page with a damaged pack says so on the page (${note}) and draws its own logo, signature and ring`);
  await damaged.close();

  // The same release with its own three fonts and balls (the program's, every colour but the
  // key turned): the patched page draws frame 300 with them, as introtool show --release does,
  // and not as the release without them.
  const skybound = path.dirname(release);
  const picturesDir = path.join(workDir, 'own-pictures');
  fs.mkdirSync(picturesDir, { recursive: true });
  for (const file of ['logo.png', 'signature.gif', 'song.fc14']) {
    fs.copyFileSync(path.join(skybound, file), path.join(picturesDir, file));
  }
  const assets = path.join(skybound, '..', '..', 'data', 'assets');
  let picturesText = fs.readFileSync(release, 'utf8');
  for (const name of ['font8', 'font12', 'font16', 'balls']) {
    const gif = fs.readFileSync(path.join(assets, `${name}.gif`));
    for (let at = 16; at < 13 + 768; ++at) gif[at] ^= 0x80;  // the colour table after entry 0
    fs.writeFileSync(path.join(picturesDir, `${name}.gif`), gif);
    picturesText += `${name} "${name}.gif"\n`;
  }
  const picturesRelease = path.join(picturesDir, 'release.txt');
  fs.writeFileSync(picturesRelease, picturesText);
  const picturesPage = path.join(workDir, 'own-pictures.html');
  execFileSync(introtool, ['release', 'patch', testPagePath, picturesRelease, '--out', picturesPage],
               { stdio: 'ignore' });
  const picturesFrames = introtoolFrames('own-pictures-frames', 300, 300, null, picturesRelease);
  const withPictures = await openPage('?frames=300', { url: pathToFileURL(picturesPage).href });
  const picturesRgb = await canvasRgb(withPictures);
  check(sameFrame(picturesRgb, picturesFrames(300)) && !sameFrame(picturesRgb, releaseFrames(300)),
        'a page patched with the release\'s own fonts and balls draws frame 300 with them, as introtool show ' +
        '--release does');
  await withPictures.close();

  // Pacing: 10 s of display time at 120 and 144 Hz, and at 30 Hz (two frames per display frame).
  for (const hz of [120, 144, 30]) {
    const paced = await openPage('', { display: { hz, seconds: 10 } });
    await paced.waitForFunction(() => window.introTest.displayDone, null, { timeout: 120000, polling: 50 });
    const composed = await paced.evaluate(() => window.introTest.sync());
    check(Math.abs(composed - 600) <= 1, `10 s on a ${hz} Hz display compose 600 frames (+-1): ${composed}`);
    await paced.close();
  }

  // A mouse click on an option row: the highlight moves there one pass in two, then RETURN.
  const clicked = await openPage('?step=manual');
  await clicked.evaluate(() => window.introTest.step(40));
  await clicked.mouse.click(...(await pagePoint(clicked, 320, rowY(2))));
  await clicked.evaluate(() => window.introTest.step(10));
  const clickScript = await clicked.evaluate(() => window.introKeyScript());
  check(clickScript === 'DOWN@41,DOWN@43,RETURN@45', `a click on the third row: ${clickScript}`);
  await clicked.close();

  // A 1280x960 window: twice the picture, sharp, filling it; the mouse's buttons wait for the mouse.
  const large = await openPage('?frames=700');
  await large.setViewportSize({ width: 1280, height: 960 });
  // After the resize handler, which runs at the next rendering update (see the phone above).
  await large.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const desk = await pageLayout(large);
  check(desk.screen.width === 1280 && desk.screen.height === 960 && !desk.smooth && !desk.scrolls &&
        !desk.controlsShown,
        `a 1280x960 window shows the picture at twice its size, sharp: ${JSON.stringify(desk.screen)}`);
  // The sound prompt grows with the picture: 15 px on a picture 480 high, 60 px on one 1920 high.
  for (const c of [{ width: 800, height: 600, font: 15 }, { width: 1280, height: 960, font: 30 },
                   { width: 2560, height: 1920, font: 60 }]) {
    await large.setViewportSize({ width: c.width, height: c.height });
    await large.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const layout = await pageLayout(large);
    check(layout.noteFont === c.font && inside(layout.note, { left: 0, top: 0, right: c.width, bottom: c.height }),
          `a ${c.width}x${c.height} window: the sound prompt at ${layout.noteFont} px (${c.font} px), in the window`);
  }
  await large.close();

  await citizenChecks();

  await phoneChecks();

  // A browser without WebAssembly SIMD refuses the module: the page says so instead of staying black.
  const refused = await browser.newPage();
  await refused.addInitScript(() => {
    WebAssembly.compile = () => Promise.reject(new WebAssembly.CompileError('no SIMD'));
  });
  await refused.goto(shippedUrl);
  await refused.waitForFunction(() => window.introTest && window.introTest.error, null, { timeout: 30000, polling: 50 });
  const refusal = await refused.evaluate(() => {
    const note = document.getElementById('sound-note');
    return getComputedStyle(note).display === 'none' ? '' : note.textContent;
  });
  check(/needs WebAssembly SIMD/.test(refusal), `a browser that refuses the module is told why: "${refusal}"`);
  await refused.close();

  // The software device's span tests compiled for WebAssembly SIMD (soft_spans_test.js of the
  // same build, tests/wasm) on this browser's engine: each SIMD span against the portable
  // reference, bit for bit.
  const spansTest = path.join(path.dirname(pagePath), 'soft_spans_test.js');
  if (fs.existsSync(spansTest)) {
    const spans = await browser.newPage();
    spans.on('pageerror', (error) => console.log(`span tests: ${error.message}`));
    await spans.goto('about:blank');
    await spans.evaluate(() => {
      window.spansLog = [];
      const log = (line) => window.spansLog.push(line);
      window.Module = { print: log, printErr: log, onExit: (status) => { window.spansExit = status; } };
    });
    await spans.addScriptTag({ path: spansTest });
    await spans.waitForFunction(() => window.spansExit !== undefined, null, { timeout: 300000, polling: 100 });
    const { status, log } = await spans.evaluate(() => ({ status: window.spansExit, log: window.spansLog }));
    const summary = log.filter((line) => /^\[ {2}(PASSED|FAILED) {2}\]/.test(line)).join('; ');
    if (status !== 0) console.log(log.join('\n'));
    check(status === 0 && /PASSED/.test(summary), `the span tests on WebAssembly SIMD in Chromium: ${summary}`);
    await spans.close();
  } else {
    console.log(`(no ${spansTest}: the span tests in the browser are left out)`);
  }

  // The music went through an audio worklet: no page was told it uses a deprecated node.
  check(deprecations.length === 0, `no page logs a deprecation: ${deprecations.join('; ') || 'none'}`);

  if (screenshotPath) {
    const shot = await openPage('?frames=700');
    await shot.screenshot({ path: screenshotPath });
    await shot.close();
  }
} finally {
  await browser.close();
  await phone.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}

if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('all checks passed');
