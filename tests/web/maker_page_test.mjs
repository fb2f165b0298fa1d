// maker_page_test.mjs -- the maker's page in a real browser (the system Chromium, headless,
// driven by playwright-core), opened from file://: a mistake typed into the release marked at its
// line; a PNG logo, a signature and a song given through the page's own inputs; each download
// against introtool release patch of the page's own pristine program; the live show's frame
// against introtool show --release; zip names that would leave their folder taken as their last
// part; hostile files each told in one message, the page going on; whatever would replace the
// release refused (no release in it) or undone in one step, the page's own intro.html among
// them; a file given while the text changes taking the text as it is then; the release kept
// over a reload and started afresh.
//   node maker_page_test.mjs PAGE INTROTOOL WORKDIR [--screenshot FILE]
// Exit status 0 when every check passes, 1 otherwise, 77 (under CI=true: 1) when the page or
// playwright-core is missing (a build without the web preset's maker page).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { skip } from './skip.mjs';

const [pagePath, introtool, workDir] = process.argv.slice(2);
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshotPath = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!pagePath || !introtool || !workDir) {
  console.error('usage: node maker_page_test.mjs PAGE INTROTOOL WORKDIR [--screenshot FILE]');
  process.exit(2);
}
if (!fs.existsSync(pagePath)) {
  skip(`no page at ${pagePath} (build the presets release, release-windows, then web)`);
}
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('playwright-core is not installed (npm ci in tests/web)');
}
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const sourceRoot = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
fs.rmSync(workDir, { recursive: true, force: true });
fs.mkdirSync(workDir, { recursive: true });

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// --- Files for the release -------------------------------------------------------------------

// The CRC-32 of PNG chunks and zip entries.
const CRC_TABLE = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc(bytes) {
  let c = -1;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

// An 8-bit RGBA PNG of width x height whose pixels come from pixel(x, y) -> [r, g, b, a].
function pngOf(width, height, pixel) {
  const chunk = (type, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) raw.set(pixel(x, y), y * (width * 4 + 1) + 1 + x * 4);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// A logo of bands and rings on a transparent ground (so the key rule holds: the top-left pixel
// is transparent), and a signature of two colours.
const logoPng = pngOf(448, 88, (x, y) => {
  const inside = (x - 224) ** 2 / 200 ** 2 + (y - 44) ** 2 / 40 ** 2 < 1;
  return inside ? [(x * 3) & 0xff, 40 + ((y * 5) & 0x7f), 200 - ((x + y) & 0x7f), 255] : [0, 0, 0, 0];
});
const signaturePng = pngOf(40, 8, (x, y) => (x > 1 && y > 1 && y < 7 && (x + y) % 3 ? [255, 200, 40, 255] : [0, 0, 0, 0]));
// Fonts and balls of the test's own making: a block two pixels in from the sides of every cell
// but the space (the cells past a font's list too: a warning, not an error), and four rings.
const cellsPng = (width, height, pitch) => pngOf(width, height, (x, y) =>
  (x >= pitch && x % pitch >= 2 && x % pitch < pitch - 2 && y >= 1 && y < height - 1
    ? [80 + (x & 0x7f), 200, 255 - ((y * 9) & 0xff), 255] : [0, 0, 0, 0]));
const ringAt = (x, y) => ((x % 64) - 32) ** 2 + (y - 32) ** 2;
const cellPictures = {
  font8: cellsPng(512, 8, 8),
  font12: cellsPng(512, 12, 9),
  font16: cellsPng(640, 16, 16),
  balls: pngOf(256, 64, (x, y) => (ringAt(x, y) < 28 ** 2 && ringAt(x, y) > 12 ** 2
    ? [255, 120 + (x >> 2), 60 + (x & 0x3f), 255] : [0, 0, 0, 0])),
};
// A song other than the program's own, so the pack carries it.
const song = fs.readFileSync(path.join(sourceRoot, 'fuzz/corpus/module/sequence.fc14'));

// A zip of stored entries [name, bytes], names as given (the page's own writer refuses the
// hostile ones).
function zipOf(entries) {
  const locals = [], central = [];
  let offset = 0;
  for (const [name, bytes] of entries) {
    const nameBytes = Buffer.from(name, 'utf8');
    // The fields both headers share, from `at`: version 2.0, UTF-8 name, stored, CRC, sizes.
    const shared = (header, at) => {
      header.writeUInt16LE(20, at);
      header.writeUInt16LE(0x0800, at + 2);
      header.writeUInt32LE(crc(bytes), at + 10);
      header.writeUInt32LE(bytes.length, at + 14);
      header.writeUInt32LE(bytes.length, at + 18);
      header.writeUInt16LE(nameBytes.length, at + 22);
      return header;
    };
    const local = shared(Buffer.alloc(30), 4);
    local.writeUInt32LE(0x04034b50, 0);
    const record = shared(Buffer.alloc(46), 6);
    record.writeUInt32LE(0x02014b50, 0);
    record.writeUInt16LE(20, 4);
    record.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, bytes);
    central.push(record, nameBytes);
    offset += 30 + nameBytes.length + bytes.length;
  }
  const centralBytes = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(centralBytes.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, centralBytes, end]);
}
// A name as the release file quotes it.
const quoted = (name) => '"' + name.replace(/[\\"]/g, (c) => '\\' + c) + '"';
// Whether unpacking a zip entry of this name stays in the folder.
const staysInFolder = (name) => !name.startsWith('/') && !name.includes('\\') && !/^[A-Za-z]:/.test(name) &&
  !name.split('/').includes('..');

// --- introtool ---------------------------------------------------------------------------------

// An 8-bit RGB or RGBA, non-interlaced PNG (what introtool and the page write) as its width
// and its RGBA bytes (alpha 255 for an RGB one).
function decodePng(data) {
  let offset = 8, width = 0, channels = 0;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') [width, channels] = [body.readUInt32BE(0), body[9] === 2 ? 3 : 4];
    if (type === 'IDAT') idat.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = raw.length / (stride + 1);
  const pixels = Buffer.alloc(stride * rows);
  for (let y = 0; y < rows; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const paeth = () => {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      };
      const predictor = [0, a, b, (a + b) >> 1, filter === 4 ? paeth() : 0][filter];
      pixels[y * stride + x] = (raw[y * (stride + 1) + 1 + x] + predictor) & 0xff;
    }
  }
  if (channels === 4) return { width, rgba: pixels };
  const rgba = Buffer.alloc(width * rows * 4, 255);
  for (let i = 0; i < width * rows; ++i) pixels.copy(rgba, i * 4, i * 3, i * 3 + 3);
  return { width, rgba };
}

// The PNG file's pixels as RGB bytes.
function decodeFrame(file) {
  const { rgba } = decodePng(fs.readFileSync(file));
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0; i < rgba.length / 4; ++i) rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return rgb;
}

// The release file and its files in a folder of their own, for introtool.
function writeRelease(name, text, files) {
  const dir = path.join(workDir, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'release.txt'), text);
  for (const [file, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), bytes);
  return path.join(dir, 'release.txt');
}

// --- The page ------------------------------------------------------------------------------------

const browser = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(workDir, 'profile-')), {
  executablePath: browserPath,
  headless: true,
  acceptDownloads: true,
  viewport: { width: 1400, height: 900 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

try {
  const page = await browser.newPage();
  const consoleErrors = [];
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  await page.goto(`${pathToFileURL(path.resolve(pagePath)).href}?step=manual`);
  await page.waitForFunction(() => window.makerTest && (window.makerTest.ready || window.makerTest.error), null,
                             { timeout: 60000, polling: 50 });
  const startError = await page.evaluate(() => window.makerTest.error);
  if (startError) throw new Error(`the page failed: ${startError}`);
  check((await page.evaluate(() => window.releaseKit.programs())).join() === 'intro.exe,intro,intro.html',
        'releaseKit.programs() names intro.exe, intro and intro.html');

  // Waits until the page has checked (and shown, with `shown`) exactly the editor's text, with
  // no work in flight.
  const settle = (shown) => page.waitForFunction((both) => {
    const test = window.makerTest;
    const text = document.getElementById('source').value;
    return test.busy === 0 && test.checkedText === text && (!both || test.shownText === text);
  }, shown, { timeout: 60000, polling: 50 });
  const editorText = () => page.inputValue('#source');
  const markOf = (line) => page.evaluate((n) => {
    const row = document.querySelector(`#gutter .gutter-line[data-line="${n}"]`);
    return row ? row.className.replace('gutter-line', '').replace('marked', '').trim() : 'none';
  }, line);

  // The program's own release, with a title too long for the menu and an option name the menu
  // font lacks a character of, typed in: each line marked as what it is.
  const own = await editorText();
  const lines = own.split('\n');
  const titleLine = lines.findIndex((line) => /^title\b/.test(line));
  const optionLine = lines.findIndex((line) => /^option\b/.test(line));
  const mistaken = [...lines];
  mistaken[titleLine] = `title "${'A VERY LONG TITLE '.repeat(5)}"`;
  mistaken[optionLine] = 'option "UNLIMITED ÉNERGY"';
  await page.fill('#source', mistaken.join('\n'));
  await settle(false);
  const titleMark = await markOf(titleLine + 1), optionMark = await markOf(optionLine + 1);
  check(titleMark === 'error' && optionMark === 'warning',
        `the too-long title's line ${titleLine + 1} is marked an error (${titleMark}), the missing character's ` +
        `line ${optionLine + 1} a warning (${optionMark})`);
  const kitProblems = await page.evaluate((text) => window.releaseKit.check(text, {}), mistaken.join('\n'));
  check(kitProblems.some((p) => p.line === titleLine + 1 && p.error) &&
        kitProblems.some((p) => p.line === optionLine + 1 && !p.error),
        'releaseKit.check gives the same problems as {line, error, message}');
  check(await page.isDisabled('.download[data-target="intro.exe"]'), 'with an error, the programs cannot be downloaded');

  // The mistake mended, a ring text of its own; then the pictures and the song through the
  // page's own inputs.
  const release = [...lines];
  release[optionLine] = 'option "UNLIMITED ENERGY"';
  await page.fill('#source', release.join('\n').replace(/^ring .*$/m, 'ring "MADE IN THE BROWSER --- "\nstart "trainer.exe" "--game" "a \\"b\\" c\\\\"'));
  await settle(false);
  await page.setInputFiles('.asset[data-key="logo"] .asset-input',
                           { name: 'my logo.png', mimeType: 'image/png', buffer: logoPng });
  await page.setInputFiles('.asset[data-key="signature"] .asset-input',
                           { name: 'sign.png', mimeType: 'image/png', buffer: signaturePng });
  for (const [key, png] of Object.entries(cellPictures)) {
    await page.setInputFiles(`.asset[data-key="${key}"] .asset-input`,
                             { name: `${key}.png`, mimeType: 'image/png', buffer: png });
  }
  await page.setInputFiles('.asset[data-key="song"] .asset-input',
                           { name: 'tune.fc14', mimeType: 'application/octet-stream', buffer: song });
  await settle(true);
  const text = await editorText();
  check(/^logo "my logo.png"$/m.test(text) && /^signature "sign.png"$/m.test(text) && /^song "tune.fc14"$/m.test(text) &&
        Object.keys(cellPictures).every((key) => new RegExp(`^${key} "${key}.png"$`, 'm').test(text)),
        'the logo, signature, fonts, balls and song chosen are named in the release file');
  const errors = await page.evaluate(() => [...document.querySelectorAll('#problems li.error')].map((li) => li.textContent));
  check(errors.length === 0, `the release has no errors (${errors.join('; ')})`);
  const files = { 'my logo.png': logoPng, 'sign.png': signaturePng, 'tune.fc14': song };
  for (const [key, png] of Object.entries(cellPictures)) files[`${key}.png`] = png;
  const releaseFile = writeRelease('release', text, files);

  // The live show against introtool show --release at frame 300 (the menu over the logo, with the
  // signature and the ring).
  const frame = 300;
  const pixels = Buffer.from(await page.evaluate((n) => {
    window.makerTest.step(n);
    return window.makerTest.pixels();
  }, frame), 'base64');
  const frames = path.join(workDir, 'frames');
  fs.mkdirSync(frames);
  execFileSync(introtool, ['show', '--release', releaseFile, '--frames', String(frame), '--png-dir', frames,
                           '--png-every', String(frame)], { stdio: 'pipe' });
  const expected = decodeFrame(path.join(frames, `frame-${String(frame).padStart(6, '0')}.png`));
  check(Buffer.compare(pixels, expected) === 0, `the live show's frame ${frame} equals introtool show --release's`);
  if (screenshotPath) {
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: screenshotPath });
  }

  // Each download against introtool release patch of the page's own pristine program.
  for (const target of ['intro.exe', 'intro', 'intro.html']) {
    const pristine = path.join(workDir, `pristine-${target}`);
    fs.writeFileSync(pristine, Buffer.from(await page.evaluate(async (t) => {
      const bytes = await window.releaseKit.program(t);
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(binary);
    }, target), 'base64'));
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.click(`.download[data-target="${target}"]`)]);
    const got = path.join(workDir, `downloaded-${target}`);
    await download.saveAs(got);
    const want = path.join(workDir, `patched-${target}`);
    execFileSync(introtool, ['release', 'patch', pristine, releaseFile, '--out', want], { stdio: 'pipe' });
    check(download.suggestedFilename() === target && fs.readFileSync(got).equals(fs.readFileSync(want)),
          `the downloaded ${target} equals introtool release patch of the page's own ${target}`);
  }
  const [zipDownload] = await Promise.all([page.waitForEvent('download'),
                                           page.click('.download[data-target="release.zip"]')]);
  const zipPath = path.join(workDir, 'release.zip');
  await zipDownload.saveAs(zipPath);
  const listing = execFileSync('unzip', ['-Z1', zipPath]).toString().trim().split('\n').sort();
  const zippedLogo = execFileSync('unzip', ['-p', zipPath, 'my logo.png'], { maxBuffer: 1 << 24 });
  const zipMessage = await page.textContent('#message');
  check(listing.join() === 'balls.png,font12.png,font16.png,font8.png,my logo.png,release.txt,sign.png,tune.fc14' &&
        zippedLogo.equals(logoPng) && zipMessage.startsWith('release.zip: release.txt, '),
        `the zip holds the release file and its files as given (${listing.join(', ')})`);

  // Each slot's templates: a zip of introtool release template's three pictures, pixel for pixel
  // (the half-transparent grid too).
  for (const key of ['font8', 'font12', 'font16', 'balls']) {
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.click(`.asset[data-key="${key}"] .asset-template`)]);
    const got = path.join(workDir, `${key}-template.zip`);
    await download.saveAs(got);
    const want = fs.mkdtempSync(path.join(workDir, `template-${key}-`));
    execFileSync(introtool, ['release', 'template', key, '--out', want], { stdio: 'pipe' });
    const names = [`${key}.png`, `${key}-grid.png`, `${key}-guide.png`];
    const zipped = execFileSync('unzip', ['-Z1', got]).toString().trim().split('\n');
    const same = names.filter((name) => {
      const page = decodePng(execFileSync('unzip', ['-p', got, name], { maxBuffer: 1 << 24 }));
      const tool = decodePng(fs.readFileSync(path.join(want, name)));
      return page.width === tool.width && page.rgba.equals(tool.rgba);
    });
    check(download.suggestedFilename() === `${key}-template.zip` && zipped.join() === names.join() &&
          same.length === names.length,
          `the ${key} template zip holds introtool release template's pictures (same pixels: ${same.join(', ')})`);
  }

  // A patched program dropped back on the page: taken apart into the editor, pictures and all.
  // Files [name, bytes] dropped on the page at once.
  const dropList = (list) => page.evaluate(async (encoded) => {
    const transfer = new DataTransfer();
    for (const [fileName, base64] of encoded) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], fileName));
    }
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    await new Promise((resolve) => setTimeout(resolve, 0));
  }, list.map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]));
  const dropFiles = (name, bytes) => dropList([[name, bytes]]);
  await dropFiles('intro.exe', fs.readFileSync(path.join(workDir, 'downloaded-intro.exe')));
  await page.waitForFunction(() => /^logo "logo.gif"$/m.test(document.getElementById('source').value), null,
                             { timeout: 30000, polling: 50 });
  await settle(true);
  const dropped = await editorText();
  check(/^ring "MADE IN THE BROWSER --- *"$/m.test(dropped) && dropped.includes('UNLIMITED ENERGY') &&
        /^song "song.fc14"$/m.test(dropped), 'a dropped patched intro.exe is taken apart into the editor');
  const rebuilt = await page.evaluate(async () => {
    const exe = await window.releaseKit.build('intro.exe', document.getElementById('source').value,
                                               window.makerTest.files());
    let binary = '';
    for (let i = 0; i < exe.length; i += 0x8000) binary += String.fromCharCode(...exe.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  check(Buffer.from(rebuilt, 'base64').equals(fs.readFileSync(path.join(workDir, 'downloaded-intro.exe'))),
        'what was taken apart builds the same intro.exe again');
  // The zip dropped back: the release file and its files as they were.
  await dropFiles('release.zip', fs.readFileSync(zipPath));
  await page.waitForFunction(() => /^logo "my logo.png"$/m.test(document.getElementById('source').value), null,
                             { timeout: 30000, polling: 50 });
  await settle(true);
  const fromZip = await page.evaluate(() => [...window.makerTest.files().keys()].sort().join());
  check((await editorText()) === text &&
        fromZip === 'balls.png,font12.png,font16.png,font8.png,my logo.png,sign.png,tune.fc14',
        `a dropped release.zip loads the release file and its files again (${fromZip})`);

  // Names that would leave the folder, in a zip's entries or in its release file: taken as their
  // last part (or left out) with a warning, and the page's next release.zip holds only names that
  // stay in its folder, its release file naming them so.
  const nameCases = [
    { what: 'a release and entry naming ../../evil.png', entry: '../../evil.png', names: '../../evil.png', taken: 'evil.png' },
    { what: 'a path from the root', entry: '/tmp/evil.png', names: '/tmp/evil.png', taken: 'evil.png' },
    { what: 'a drive letter', entry: 'C:/Users/evil.png', names: 'C:/Users/evil.png', taken: 'evil.png' },
    { what: 'a drive letter without a slash', entry: 'C:evil.png', names: 'C:evil.png', taken: 'evil.png' },
    { what: 'a backslash path', entry: '..\\..\\evil.png', names: '..\\..\\evil.png', taken: 'evil.png' },
    { what: '.. inside a folder', entry: 'art/../../evil.png', names: 'art/../../evil.png', taken: 'evil.png' },
    { what: 'a safe entry the release names with ..', entry: 'evil.png', names: '../evil.png', taken: 'evil.png' },
    { what: 'an entry whose last part is ..', entry: 'art/..', names: 'art/..', taken: null },
  ];
  for (const { what, entry, names, taken } of nameCases) {
    const before = await page.evaluate(() => window.makerTest.messages.length);
    const releaseText = text.replace(/^logo .*$/m, `logo ${quoted(names)}`);
    await dropFiles(`${what}.zip`, zipOf([['release.txt', Buffer.from(releaseText)], [entry, logoPng],
                                          ['sign.png', signaturePng], ['tune.fc14', song]]));
    await page.waitForFunction((n) => window.makerTest.busy === 0 &&
                               window.makerTest.messages.slice(n).some((m) => /^Loaded/.test(m.text) || m.kind === 'error'),
                               before, { timeout: 30000, polling: 50 });
    await settle(false);
    const said = await page.evaluate((n) => window.makerTest.messages.slice(n), before);
    const held = await page.evaluate(() => [...window.makerTest.files().keys()].sort());
    const logoLine = (await editorText()).match(/^logo .*$/m)[0];
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.click('.download[data-target="release.zip"]')]);
    const written = path.join(workDir, 'names.zip');
    await download.saveAs(written);
    const listing = execFileSync('unzip', ['-Z1', written]).toString().trim().split('\n');
    const zippedText = execFileSync('unzip', ['-p', written, 'release.txt']).toString();
    const warned = said.some((m) => m.kind === 'warning');
    const ok = taken
      ? held.includes(taken) && logoLine === `logo ${quoted(taken)}` && listing.includes(taken) &&
        zippedText.includes(`logo ${quoted(taken)}`)
      : !held.some((name) => name.endsWith('..'));
    check(ok && warned && held.every(staysInFolder) && listing.every(staysInFolder) &&
          !said.some((m) => m.kind === 'error'),
          `${what}: taken as ${taken || 'nothing'} with a warning; release.zip holds ${listing.join(', ')} ` +
          `(${logoLine}; "${said.map((m) => m.text).join(' | ')}")`);
  }
  // The release as it was, for what follows.
  await dropFiles('release.zip', fs.readFileSync(zipPath));
  await page.waitForFunction(() => /^logo "my logo.png"$/m.test(document.getElementById('source').value), null,
                             { timeout: 30000, polling: 50 });
  await settle(true);

  // Hostile files: each gives one message, and the page goes on checking what is typed.
  const hugePng = pngOf(4000, 4000, () => [0, 0, 0, 255]);
  const randomProgram = Buffer.alloc(300000);
  for (let i = 0; i < randomProgram.length; ++i) randomProgram[i] = (i * 2654435761) >>> 24;
  const hostile = [
    { what: 'text given as the logo', slot: 'logo', name: 'notes.png', bytes: Buffer.from('not a picture at all\n') },
    { what: 'a 4000 x 4000 logo', slot: 'logo', name: 'huge.png', bytes: hugePng },
    { what: 'a song cut short', slot: 'song', name: 'broken.fc14', bytes: song.subarray(0, 300) },
    { what: 'a random program dropped', slot: null, name: 'random.exe', bytes: randomProgram },
  ];
  for (const { what, slot, name, bytes } of hostile) {
    const before = await page.evaluate(() => window.makerTest.messages.length);
    const textBefore = await editorText();
    if (slot) await page.setInputFiles(`.asset[data-key="${slot}"] .asset-input`, { name, buffer: bytes });
    else await dropFiles(name, bytes);
    await page.waitForFunction((n) => window.makerTest.busy === 0 &&
                               window.makerTest.messages.slice(n).some((m) => m.kind === 'error'), before,
                               { timeout: 30000, polling: 50 });
    const said = await page.evaluate((n) => window.makerTest.messages.slice(n).filter((m) => m.kind === 'error'), before);
    check(said.length === 1 && (await editorText()) === textBefore,
          `${what}: one message, the release unchanged ("${said.map((m) => m.text).join(' | ')}")`);
  }
  await page.fill('#source', text.replace('UNLIMITED ENERGY', 'UNLIMITED LIVES'));
  await settle(true);
  check((await page.evaluate(() => document.querySelectorAll('#problems li.error').length)) === 0 &&
        consoleErrors.length === 0, `after them the page still checks and shows the release (${consoleErrors.join('; ')})`);

  // A chosen file's name is quoted as `introtool release dump` quotes (the kit's one quoting
  // function): every byte outside printable ASCII as \xNN, so the line reads back as the name.
  await page.setInputFiles('.asset[data-key="signature"] .asset-input',
                           { name: 'signé "2".png', mimeType: 'image/png', buffer: signaturePng });
  await settle(true);
  const quotedName = (await editorText()).split('\n').find((line) => line.startsWith('signature '));
  check(quotedName === 'signature "sign\\xC3\\xA9 \\"2\\".png"' &&
        (await page.evaluate(() => document.querySelectorAll('#problems li.error').length)) === 0,
        `a file name with UTF-8 and quotes is quoted by the kit and checks clean (${quotedName})`);

  // Whatever would replace the release: refused when it holds no release, otherwise loaded and
  // undone in one step (the text and the files as they were).
  const releaseState = () => page.evaluate(() => JSON.stringify({
    text: document.getElementById('source').value,
    files: [...window.makerTest.files()].map(([name, bytes]) => [name, bytes.length, bytes.reduce((a, b) => (a * 31 + b) >>> 0, 0)]),
  }));
  const pristinePage = fs.readFileSync(path.join(workDir, 'pristine-intro.html'));
  const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0]);
  const replacements = [
    { what: 'a text file with no release line', drop: [['notes.txt', Buffer.from('buy milk\nand bread\n')]], refused: /no release/ },
    { what: 'a zip whose only text is no release', drop: [['notes.zip', zipOf([['notes.txt', Buffer.from('buy milk\n')]])]],
      refused: /no release/ },
    { what: 'a JPEG', drop: [['photo.jpg', jpeg]], refused: /JPEG picture: the logo and the signature are PNG or GIF/ },
    { what: 'a release file with a logo', drop: [['other.txt', Buffer.from(text.replace(/^logo .*$/m, 'logo "other.png"'))], ['other.png', logoPng]],
      loaded: (t) => /^logo "other.png"$/m.test(t) },
    { what: "the page's own pristine intro.html", drop: [['intro.html', pristinePage]],
      loaded: (t) => /^title /m.test(t) && !/<html|<script/i.test(t) && !t.includes('UNLIMITED ENERGY') },
    { what: 'the intro.html downloaded from the page', drop: [['intro.html', fs.readFileSync(path.join(workDir, 'downloaded-intro.html'))]],
      loaded: (t) => /^ring "MADE IN THE BROWSER --- *"$/m.test(t) && t.includes('UNLIMITED ENERGY') && !/<html/i.test(t) },
  ];
  for (const { what, drop, refused, loaded } of replacements) {
    const before = await releaseState();
    const count = await page.evaluate(() => window.makerTest.messages.length);
    await dropList(drop);
    await page.waitForFunction((n) => window.makerTest.busy === 0 && window.makerTest.messages.length > n, count,
                               { timeout: 30000, polling: 50 });
    await settle(false);
    const said = await page.evaluate((n) => window.makerTest.messages.slice(n), count);
    const errors = said.filter((m) => m.kind === 'error');
    if (refused) {
      check(errors.length === 1 && refused.test(errors[0].text) && (await releaseState()) === before &&
            !(await page.isVisible('#undo')),
            `${what}: refused in one message, the release unchanged ("${said.map((m) => m.text).join(' | ')}")`);
      continue;
    }
    const took = loaded(await editorText()) && errors.length === 0 && (await releaseState()) !== before;
    const told = /It replaced your release \(\d+ lines; [^)]*my logo.png[^)]*\): Undo brings it back/.test(said.map((m) => m.text).join(' '));
    await page.click('#undo');
    await settle(false);
    check(took && told && (await releaseState()) === before,
          `${what}: loaded, saying what it replaced; Undo brings the release back whole ("${said.map((m) => m.text).join(' | ')}")`);
  }

  // A file given while the text changes: the text typed during its check stays, the file's line
  // goes in beside it. The edit lands as the page says it is checking the file, so the check is
  // still in flight.
  const typing = page.evaluate(() => new Promise((resolve) => {
    const area = document.getElementById('source');
    const observer = new MutationObserver(() => {
      if (!/^Checking/.test(document.getElementById('message').textContent)) return;
      observer.disconnect();
      area.value = area.value.replace(/^ring .*$/m, 'ring "TYPED DURING THE CHECK "');
      area.dispatchEvent(new Event('input', { bubbles: true }));
      resolve(true);
    });
    observer.observe(document.getElementById('message'), { childList: true, characterData: true, subtree: true });
  }));
  await page.setInputFiles('.asset[data-key="logo"] .asset-input', { name: 'late.png', mimeType: 'image/png', buffer: logoPng });
  await typing;
  await page.waitForFunction(() => /^logo "late.png"$/m.test(document.getElementById('source').value), null,
                             { timeout: 30000, polling: 50 });
  await settle(true);
  const afterLate = await editorText();
  check(/^ring "TYPED DURING THE CHECK "$/m.test(afterLate),
        'a file given while the text changes keeps the text typed during its check');

  // The release kept over a reload: the text and every file as they were, a line saying so, and
  // a fresh start (undone in one step).
  await page.setInputFiles('.asset[data-key="logo"] .asset-input', { name: 'my logo.png', mimeType: 'image/png', buffer: logoPng });
  await settle(true);
  await page.waitForFunction(() => window.makerTest.savedText === document.getElementById('source').value &&
                             window.makerTest.busy === 0, null, { timeout: 30000, polling: 50 });
  const kept = await releaseState();
  await page.reload();
  await page.waitForFunction(() => window.makerTest && (window.makerTest.ready || window.makerTest.error), null,
                             { timeout: 60000, polling: 50 });
  await settle(true);
  const restoredLine = await page.textContent('#message');
  check((await releaseState()) === kept && /^Your release, as you left it today at/.test(restoredLine) &&
        (await page.isVisible('#afresh')),
        `a reload brings the release back whole, logo and all, and says so ("${restoredLine}")`);
  await page.click('#afresh');
  await settle(true);
  const fresh = await editorText();
  await page.click('#undo');
  await settle(true);
  check(!fresh.includes('TYPED DURING THE CHECK') && /^song "song.fc14"$/m.test(fresh) && !/introtool/.test(fresh) &&
        (await releaseState()) === kept,
        'Start afresh loads the programs\u2019 own release (no command-line instructions in it), and Undo brings the ' +
        'kept one back');

  // A new song under the same name: the Song row and the list tell the new one's length at once.
  const songRow = () => page.textContent('.asset[data-key="song"] .asset-message');
  const longSong = fs.readFileSync(path.join(sourceRoot, 'examples/skybound/song.fc14'));
  const lengthBefore = await songRow();
  await page.setInputFiles('.asset[data-key="song"] .asset-input', { name: 'tune.fc14', buffer: longSong });
  // The text stays the same, so the check that tells the new length is waited for by its count.
  const checksBefore = await page.evaluate(() => window.makerTest.checks);
  await page.waitForFunction((n) => window.makerTest.checks > n && window.makerTest.busy === 0, checksBefore,
                             { timeout: 10000, polling: 50 }).catch(() => {});
  await settle(true);
  const lengthAfter = await songRow();
  const listed = await page.evaluate(() => document.getElementById('problems').textContent);
  check(lengthAfter !== lengthBefore && /plays 0:23/.test(lengthAfter) && listed.includes(lengthAfter),
        `a new song of the same name is told by its own length at once (${lengthBefore} -> ${lengthAfter})`);
} finally {
  await browser.close();
}

if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('all checks passed');
