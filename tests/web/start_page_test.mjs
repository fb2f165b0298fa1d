// start_page_test.mjs -- the page's hand-over in a real browser (the system Chromium, headless,
// driven by playwright-core): through the pages it fires the intro-choices event; a start line's
// https: address is followed with the choices in its query; a program name is not followed; after ESC nothing is handed on; a hand-made pack whose
// start entry names a javascript: address is damage, and nothing is followed.
//   node start_page_test.mjs PAGE INTROTOOL WORKDIR
// Exit status 0 when every check passes, 1 otherwise, 77 when the page or playwright-core is
// missing (a build without the web preset; under CI=true that fails too).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { skip } from './skip.mjs';

const [pagePath, introtool, workDir] = process.argv.slice(2);
if (!pagePath || !introtool || !workDir) {
  console.error('usage: node start_page_test.mjs PAGE INTROTOOL WORKDIR');
  process.exit(2);
}
if (!fs.existsSync(pagePath)) skip(`no page at ${pagePath} (build the web preset)`);
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('playwright-core is not installed (npm ci in tests/web)');
}
fs.mkdirSync(workDir, { recursive: true });
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// The example's texts with the start line given.
const example = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'examples', 'trainer',
                          'release.txt');
function patched(name, startLine) {
  const release = path.join(workDir, `${name}.txt`);
  fs.writeFileSync(release, fs.readFileSync(example, 'utf8').replace(/^start .*$/m, startLine));
  const page = path.join(workDir, `${name}.html`);
  execFileSync(introtool, ['release', 'patch', pagePath, release, '--out', page], { stdio: 'inherit' });
  return page;
}

// CRC-32 (the zip and pack one) of `bytes`: Node.js before 20.15 has no zlib.crc32.
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// A pack of one start entry, as a hand-made tool could write it past the kit's check.
function handMadePack(words) {
  const entry = Buffer.concat(words.map((word) => Buffer.from(word + '\0', 'utf8')));
  const header = Buffer.alloc(8);
  header.write('STRT', 0, 'latin1');
  header.writeUInt32LE(entry.length, 4);
  const entries = Buffer.concat([header, entry]);
  const trailer = Buffer.alloc(24);
  trailer.writeUInt32LE(1, 0);
  trailer.writeUInt32LE(1, 4);
  trailer.writeUInt32LE(entries.length, 8);
  trailer.writeUInt32LE(crc32(entries), 12);
  trailer.write('KRELPACK', 16, 'latin1');
  return Buffer.concat([entries, trailer]);
}

const pages = {
  address: patched('address', 'start "https://trainer.example/go?game=3#top"'),
  program: patched('program', 'start "trainer.exe" "--game" "skybound.exe"'),
};
// The program page with its pack replaced by a hostile one.
const hostile = path.join(workDir, 'hostile.html');
fs.writeFileSync(hostile, fs.readFileSync(pages.program, 'latin1').replace(
  /(<script id="intro-release"[^>]*>)[A-Za-z0-9+/=]*/, (all, open) =>
    open + handMadePack(['javascript:window.top.hacked=1']).toString('base64')), 'latin1');
pages.hostile = hostile;

// Served from one origin.
const server = http.createServer((request, response) => {
  const name = request.url.replace(/^\/|\?.*$/g, '');
  if (name === 'embed.html') {
    // A maker's own page with the show in a frame, listening for what it posts.
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<!doctype html><script>window.posted = [];' +
                 'window.addEventListener("message", (event) => window.posted.push(event.data));</script>' +
                 '<iframe id="show" src="program.html?step=manual" width="700" height="500"></iframe>');
    return;
  }
  const file = pages[name.replace(/\.html$/, '')];
  if (!file) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(workDir, 'profile-')), {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  viewport: { width: 800, height: 600 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
// Where any page went: the trainer's address is answered here, never fetched.
const visited = [];
await browser.route('https://trainer.example/**', (route) => {
  visited.push(route.request().url());
  route.fulfill({ status: 200, contentType: 'text/html', body: 'trainer' });
});
// Every intro-choices event any page fires.
const events = [];
await browser.exposeBinding('recordChoices', (source, detail) => events.push(detail));
await browser.addInitScript(() => {
  window.addEventListener('intro-choices', (event) => window.recordChoices(event.detail));
});

// Runs the show of `frame` (a page or a frame) to its end: RETURN on the first option, then
// SPACE, SPACE (the pages), or SPACE, ESC.
async function runShow(page, frame, ending) {
  await frame.waitForFunction(() => window.introTest && (window.introTest.done || window.introTest.error), null,
                              { timeout: 120000, polling: 50 });
  const stepTo = (n) => frame.evaluate((last) => window.introTest.step(last - window.introTest.composed), n);
  await stepTo(39);
  await page.keyboard.press('Enter');
  await stepTo(150);
  await page.keyboard.press('Space');
  await stepTo(200);
  await page.keyboard.press(ending === 'esc' ? 'Escape' : 'Space');
  await stepTo(201);
  try {
    while (await frame.evaluate(() => window.introTest.step(1))) {
    // each step is the work: on to the show's end
  }
  } catch {
    // The page went away as it followed the address.
  }
}

try {
  // An https: address: the event, then the page goes there with the choices in the query.
  events.length = 0;
  let page = await browser.newPage();
  await page.goto(`${base}/address.html?step=manual`);
  await runShow(page, page, 'pages');
  await page.waitForURL('https://trainer.example/**', { timeout: 30000 });
  check(visited.length === 1 && visited[0] === 'https://trainer.example/go?game=3&choices=YNN#top'.replace(/#.*/, ''),
        `through the pages the page goes to the address with the choices: ${visited}`);
  check(page.url() === 'https://trainer.example/go?game=3&choices=YNN#top', `and its address is ${page.url()}`);
  check(events.length === 1 && events[0].choices === 'YNN' &&
        JSON.stringify(events[0].start) === '["https://trainer.example/go?game=3#top"]',
        `and fires intro-choices first: ${JSON.stringify(events)}`);
  await page.close();

  // ESC on the credits: nothing is handed on, nothing followed.
  events.length = 0;
  visited.length = 0;
  page = await browser.newPage();
  await page.goto(`${base}/address.html?step=manual`);
  await runShow(page, page, 'esc');
  check(events.length === 0 && visited.length === 0 && page.url().startsWith(base),
        `after ESC nothing is handed on: ${JSON.stringify(events)} ${visited}`);
  await page.close();

  // A program name: the event, and the page stays.
  events.length = 0;
  visited.length = 0;
  page = await browser.newPage();
  await page.goto(`${base}/program.html?step=manual`);
  await runShow(page, page, 'pages');
  await page.waitForFunction(() => window.introTest.handOver, null, { timeout: 30000 });
  check(events.length === 1 && events[0].choices === 'YNN' &&
        JSON.stringify(events[0].start) === '["trainer.exe","--game","skybound.exe"]',
        `a program name: intro-choices names the choices and the start line: ${JSON.stringify(events)}`);
  check(visited.length === 0 && page.url().startsWith(`${base}/program.html`), 'and a program name is not followed');
  await page.close();

  // In a frame of a maker's page: the parent frame is told the choices by a message.
  events.length = 0;
  page = await browser.newPage();
  await page.goto(`${base}/embed.html`);
  const frame = await (await page.waitForSelector('#show')).contentFrame();
  // Keys go to the frame's own window, as they do when the viewer has clicked into it.
  const press = (code) => frame.evaluate((c) => {
    for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { code: c, key: c }));
  }, code);
  await frame.waitForFunction(() => window.introTest && (window.introTest.done || window.introTest.error), null,
                              { timeout: 120000, polling: 50 });
  const stepFrameTo = (n) => frame.evaluate((last) => window.introTest.step(last - window.introTest.composed), n);
  await stepFrameTo(39);
  await press('Enter');
  await stepFrameTo(150);
  await press('Space');
  await stepFrameTo(200);
  await press('Space');
  await stepFrameTo(201);
  while (await frame.evaluate(() => window.introTest.step(1))) {
    // each step is the work: on to the show's end
  }
  await page.waitForFunction(() => window.posted.length > 0, null, { timeout: 30000, polling: 50 });
  const posted = await page.evaluate(() => window.posted);
  check(posted.length === 1 && posted[0].type === 'intro-choices' && posted[0].choices === 'YNN' &&
        JSON.stringify(posted[0].start) === '["trainer.exe","--game","skybound.exe"]',
        `in a frame, the parent is posted the choices and the start line: ${JSON.stringify(posted)}`);
  await page.close();

  // A hand-made pack with a javascript: start entry: damage, one note, nothing followed.
  events.length = 0;
  page = await browser.newPage();
  await page.goto(`${base}/hostile.html?step=manual`);
  await runShow(page, page, 'pages');
  const note = await page.evaluate(() => document.getElementById('release-note')?.textContent ?? '');
  const hacked = await page.evaluate(() => window.hacked);
  check(note.startsWith("the release pack's start entry is refused: 'javascript:' is not followed") &&
        hacked === undefined && page.url().startsWith(`${base}/hostile.html`) &&
        events.length === 1 && events[0].start.length === 0,
        `a javascript: start entry is damage and never followed: "${note}" ${JSON.stringify(events)}`);
  await page.close();
} finally {
  await browser.close();
  server.close();
}

if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('PASS');
