// web_page_test.mjs -- the show's web page in a real browser (the system Chromium, headless,
// driven by playwright-core): its canvas against introtool show's frames, the keys, the music
// it hands Web Audio against introtool music, and its pacing on a 120 Hz display.
//   node web_page_test.mjs PAGE INTROTOOL WORKDIR [--screenshot FILE]
// Exit status 0 when every check passes, 1 otherwise, 77 when the page or playwright-core is
// missing (a build without the web preset).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

const [pagePath, introtool, workDir] = process.argv.slice(2);
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshotPath = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!pagePath || !introtool || !workDir) {
  console.error('usage: node web_page_test.mjs PAGE INTROTOOL WORKDIR [--screenshot FILE]');
  process.exit(2);
}
if (!fs.existsSync(pagePath)) {
  console.log(`skipped: no page at ${pagePath} (build the web preset)`);
  process.exit(77);
}
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('skipped: playwright-core is not installed (npm ci in tests/web)');
  process.exit(77);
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

function introtoolFrames(name, frames, every, keys) {
  const dir = path.join(workDir, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  const args = ['show', '--frames', String(frames), '--png-dir', dir, '--png-every', String(every)];
  if (keys) args.push('--keys', keys);
  execFileSync(introtool, args, { stdio: 'inherit' });
  return (frame) => decodePng(path.join(dir, `frame-${String(frame).padStart(6, '0')}.png`));
}

// The number of Render calls introtool show makes before the program ends by itself.
function introtoolRenderCount(frames, keys) {
  const output = execFileSync('bash', ['-c', `"$0" show --frames ${frames} --keys "$1" --trace /dev/stdout | grep -c '^frame '`,
                                       introtool, keys]);
  return Number(String(output).trim());
}

// --- The page (waits poll on a timer: the paced checks replace requestAnimationFrame) ------------------------------------------------------------------------------

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// A fresh profile (playwright passes it as --user-data-dir); nothing is ever downloaded.
const browser = await chromium.launchPersistentContext(userDataDir, {
  executablePath: browserPath,
  headless: true,
  viewport: { width: 800, height: 600 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;

async function openPage(query, { display } = {}) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  if (display) {
    // The display's refresh, made deterministic: requestAnimationFrame fires on display time
    // stepping 1000/hz ms, as fast as the page takes it, for `seconds` of display time.
    await page.addInitScript(({ hz, seconds }) => {
      let tick = 0;
      const last = Math.round(hz * seconds);
      window.displayDone = false;
      window.requestAnimationFrame = (callback) => {
        if (tick >= last) {
          window.displayDone = true;
          return 0;
        }
        const now = (tick++ * 1000) / hz;
        setTimeout(() => callback(now), 0);
        return tick;
      };
    }, display);
  }
  await page.goto(`${pageUrl}${query}`);
  await page.waitForFunction(() => window.introTest && (window.introTest.done || window.introTest.error), null,
                             { timeout: 120000, polling: 50 });
  const error = await page.evaluate(() => window.introTest.error);
  if (error) throw new Error(`the page failed: ${error}`);
  return page;
}

async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

function sameFrame(rgb, png) {
  return png.width === 640 && png.height === 480 && Buffer.compare(rgb, png.rgb) === 0;
}

try {
  // Frames 17 (the first drawn scene), 300 and 1000, stepped unpaced.
  const first = introtoolFrames('first', 17, 17, null);
  const plain = introtoolFrames('plain', 1000, 100, null);
  for (const frame of [17, 300, 1000]) {
    const page = await openPage(`?frames=${frame}`);
    const expected = frame === 17 ? first(17) : plain(frame);
    check(sameFrame(await canvasRgb(page), expected), `canvas of frame ${frame} equals introtool show's PNG`);
    await page.close();
  }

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
  while (await page.evaluate(() => window.introTest.step(1))) {}
  const state = await page.evaluate(() => [window.introTest.composed, window.introTest.ended,
                                           getComputedStyle(document.getElementById('end')).display]);
  check(state[0] === renders + 1 && state[1] && state[2] !== 'none',
        `the show ends after ${renders} frames like introtool show, and the end screen shows (page: ${state[0] - 1})`);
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
  const recorded = Buffer.from(await musicPage.evaluate(() => {
    const bytes = new Uint8Array(window.introTest.audio.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode(...bytes.subarray(i, i + 4096));
    return btoa(text);
  }), 'base64');
  const handed = new Int16Array(recorded.buffer, recorded.byteOffset, recorded.length / 2);
  check(handed.length === leadIn + 2 * 88200 && handed.subarray(0, leadIn).every((sample) => sample === 0),
        'the music handed to Web Audio starts with the 0.4 s lead-in of silence');
  const song = handed.subarray(leadIn);
  check(expectedMusic.length === 2 * 88200 && song.every((sample, i) => sample === expectedMusic[i]),
        'then 2 s of music (88200 stereo frames) equal introtool music');
  await musicPage.close();

  // Pacing: 10 s of display time at 120 and 144 Hz, and at 30 Hz (two frames per display frame).
  for (const hz of [120, 144, 30]) {
    const paced = await openPage('', { display: { hz, seconds: 10 } });
    await paced.waitForFunction(() => window.displayDone, null, { timeout: 120000, polling: 50 });
    const composed = await paced.evaluate(() => window.introTest.composed);
    check(Math.abs(composed - 600) <= 1, `10 s on a ${hz} Hz display compose 600 frames (+-1): ${composed}`);
    await paced.close();
  }

  if (screenshotPath) {
    const shot = await openPage('?frames=700');
    await shot.screenshot({ path: screenshotPath });
    await shot.close();
  }
} finally {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}

if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('all checks passed');
