// maker_keystroke.mjs -- how long the maker's page takes from a keystroke in the release file to
// the kit's marks for it, with the example release (examples/skybound: its logo, signature and
// song) loaded: a character typed at the end of the title, then the time until the page has
// checked exactly the editor's text with no work in flight. The page waits CHECK_DELAY_MS
// (250 ms) after the last change before it asks the kit; that wait is in the figures too.
// Pages are measured in turn (A, B, A, B, ...) in one browser; the medians are the figures.
//   node bench/maker_keystroke.mjs [--runs N] NAME=PAGE ...
// Needs playwright-core (npm ci in tests/web) and the system Chromium (CHROMIUM overrides).
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './headless_chromium.mjs';

const example = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../examples/skybound');

let runs = 7;
const pages = [];
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--runs') runs = Number(argv[++i]);
  else if (/^[^=]+=.+/.test(argv[i])) pages.push({ name: argv[i].split('=')[0], file: argv[i].slice(argv[i].indexOf('=') + 1) });
  else {
    console.error(`unknown argument: ${argv[i]}`);
    process.exit(2);
  }
}
if (!pages.length || pages.some((page) => !fs.existsSync(page.file))) {
  console.error('usage: node bench/maker_keystroke.mjs [--runs N] NAME=PAGE ... (each PAGE a maker.html)');
  process.exit(2);
}
const browser = await launchChromium();

const settled = (page) => page.waitForFunction(() => {
  const test = window.makerTest;
  return test.busy === 0 && test.checkedText === document.getElementById('source').value;
}, null, { timeout: 120000, polling: 5 });

// A page with the example release dropped on it, settled.
async function open(file) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${pathToFileURL(path.resolve(file)).href}?step=manual`);
  await page.waitForFunction(() => window.makerTest && (window.makerTest.ready || window.makerTest.error), null,
                             { timeout: 60000, polling: 50 });
  const dropped = ['release.txt', 'logo.png', 'signature.gif', 'song.fc14']
    .map((name) => [name, fs.readFileSync(path.join(example, name)).toString('base64')]);
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, base64] of list) transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, dropped);
  await page.waitForFunction(() => /SKYBOUND/.test(document.getElementById('source').value), null, { timeout: 60000 });
  await settled(page);
  return { page, context };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const opened = [];
for (const entry of pages) opened.push({ ...entry, ...(await open(entry.file)), times: [], checks: [] });
for (let run = 0; run < runs; ++run) {
  for (const entry of opened) {
    const { page } = entry;
    await page.focus('#source');
    await page.evaluate(() => {
      const area = document.getElementById('source');
      const end = area.value.indexOf('"', area.value.indexOf('title "') + 7);
      area.setSelectionRange(end, end);
    });
    const start = Date.now();
    await page.keyboard.type(run % 2 ? 'X' : 'Y');
    await settled(page);
    entry.times.push(Date.now() - start);
    await page.keyboard.press('Backspace');
    await settled(page);
    // The kit's check alone, as the page asks for it on an edit.
    entry.checks.push(await page.evaluate(async () => {
      const text = document.getElementById('source').value, files = window.makerTest.files();
      const at = performance.now();
      await window.releaseKit.check(text, files);
      return performance.now() - at;
    }));
  }
}
for (const entry of opened) {
  console.log(`${entry.name}: keystroke to marks ${median(entry.times)} ms median of ${runs} ` +
              `(${entry.times.join(', ')} ms); the kit's check alone ${median(entry.checks).toFixed(1)} ms`);
  await entry.context.close();
}
await browser.close();
