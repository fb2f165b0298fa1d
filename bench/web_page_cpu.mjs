// web_page_cpu.mjs -- what the web page costs its browser tab: the page's main-thread busy time
// as a share of one core while the show runs at 60 frames a second, read from Chromium's own
// counters (the DevTools protocol's Performance.getMetrics: TaskDuration, and ScriptDuration of
// it) over a window of wall time after the show is up. Beside it: the CPU time of the renderers'
// main threads from /proc (Linux; unlike TaskDuration, not inflated when a busy machine takes the
// core away mid-task), that time per composed frame (fair to a page that drops frames), and the
// CPU time of all the browser's processes (compositing, and rasterising where there is no GPU).
// Several pages are measured side by side in one browser, run after run in turn (A, B, A, B, ...),
// so that whatever else the machine does falls on all of them alike; the medians are the figures.
//   node bench/web_page_cpu.mjs [--runs N] [--seconds S] [--settle S] [--viewport WxH] NAME=PAGE[?QUERY] ...
// Needs playwright-core (npm ci in tests/web) and the system Chromium (CHROMIUM overrides).
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './headless_chromium.mjs';

const options = { runs: 5, seconds: 10, settle: 3, viewport: '1280x960' };
const pages = [];
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  const flag = argv[i].match(/^--(runs|seconds|settle|viewport)$/);
  if (flag) options[flag[1]] = argv[++i];
  else if (/^[^=]+=.+/.test(argv[i])) {
    const at = argv[i].indexOf('=');
    const [file, query] = argv[i].slice(at + 1).split('?');
    pages.push({ name: argv[i].slice(0, at), file, query: query ? `?${query}` : '' });
  } else {
    console.error(`unknown argument: ${argv[i]}`);
    process.exit(2);
  }
}
if (pages.length === 0) {
  console.error('usage: node bench/web_page_cpu.mjs [--runs N] [--seconds S] [--settle S] [--viewport WxH] ' +
                'NAME=PAGE[?QUERY] ...');
  process.exit(2);
}
for (const page of pages) {
  if (!fs.existsSync(page.file)) {
    console.error(`no page at ${page.file}`);
    process.exit(2);
  }
}
const [width, height] = String(options.viewport).split('x').map(Number);
const runs = Number(options.runs), seconds = Number(options.seconds), settle = Number(options.settle);

const browser = await launchChromium();
const context = await browser.newContext({ viewport: { width, height } });
const browserSession = await browser.newBrowserCDPSession();

// Seconds of CPU so far of all the browser's processes, and of the renderers' main threads
// (NaN where /proc cannot tell).
const ticksPerSecond = 100;  // USER_HZ, the unit of /proc's utime and stime on Linux
async function browserCpu() {
  const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
  let main = 0;
  for (const process of processInfo.filter((p) => p.type === 'renderer')) {
    try {
      // A process's main thread is the task whose id is the process's.
      const stat = fs.readFileSync(`/proc/${process.id}/task/${process.id}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      main += (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
    } catch {
      main = NaN;
    }
  }
  return { all: processInfo.reduce((sum, process) => sum + process.cpuTime, 0), main };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function metricsOf(list) {
  const table = {};
  for (const { name, value } of list.metrics) table[name] = value;
  return table;
}

// One run of one page: a fresh tab, the show up and settled, then `seconds` of the counters.
async function measure(page) {
  const tab = await context.newPage();
  try {
    tab.on('pageerror', (error) => console.error(`page error: ${error.message}`));
    await tab.goto(pathToFileURL(path.resolve(page.file)).href + page.query);
    await tab.waitForFunction(() => window.introTest && (window.introTest.done || window.introTest.error), null,
                              { timeout: 120000, polling: 100 });
    const error = await tab.evaluate(() => window.introTest.error);
    if (error) throw new Error(`${page.file}: ${error}`);
    await sleep(settle * 1000);
    const session = await tab.context().newCDPSession(tab);
    await session.send('Performance.enable');
    // A page whose show runs in a worker tells its count only now and then: ask it (sync) if it can.
    const composedNow = () => tab.evaluate(() => (window.introTest.sync ? window.introTest.sync() : window.introTest.composed));
    const composedBefore = await composedNow();
    const before = metricsOf(await session.send('Performance.getMetrics'));
    const cpuBefore = await browserCpu();
    const wallBefore = performance.now();
    await sleep(seconds * 1000);
    const after = metricsOf(await session.send('Performance.getMetrics'));
    const cpuAfter = await browserCpu();
    const wall = (performance.now() - wallBefore) / 1000;
    const composed = (await composedNow()) - composedBefore;
    await session.detach();
    return {
      task: (100 * (after.TaskDuration - before.TaskDuration)) / wall,
      script: (100 * (after.ScriptDuration - before.ScriptDuration)) / wall,
      main: (100 * (cpuAfter.main - cpuBefore.main)) / wall,
      browser: (100 * (cpuAfter.all - cpuBefore.all)) / wall,
      frameMs: (1000 * (cpuAfter.main - cpuBefore.main)) / composed,
      fps: composed / wall,
    };
  } finally {
    await tab.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const results = new Map(pages.map((page) => [page.name, []]));
try {
  console.log(`${runs} runs of ${seconds} s each (after ${settle} s settling), viewport ${width}x${height}`);
  for (let run = 1; run <= runs; ++run) {
    for (const page of pages) {
      const result = await measure(page);
      results.get(page.name).push(result);
      console.log(`run ${run} ${page.name}: TaskDuration ${result.task.toFixed(1)} % of a core, ` +
                  `ScriptDuration ${result.script.toFixed(1)} %, main thread CPU ${result.main.toFixed(1)} % ` +
                  `(${result.frameMs.toFixed(2)} ms a frame), all processes ${result.browser.toFixed(1)} %, ` +
                  `${result.fps.toFixed(1)} frames/s`);
    }
  }
} finally {
  await browser.close();
}

console.log('median of each page:');
const firstTask = median(results.get(pages[0].name).map((r) => r.task));
const firstMain = median(results.get(pages[0].name).map((r) => r.main));
for (const page of pages) {
  const list = results.get(page.name);
  const of = (key) => median(list.map((r) => r[key]));
  console.log(`${page.name}: TaskDuration ${of('task').toFixed(1)} % (${(of('task') / firstTask).toFixed(2)} ` +
              `of ${pages[0].name}), ScriptDuration ${of('script').toFixed(1)} %, ` +
              `main thread CPU ${of('main').toFixed(1)} % (${(of('main') / firstMain).toFixed(2)}; ` +
              `${of('frameMs').toFixed(2)} ms a frame), all processes ` +
              `${of('browser').toFixed(1)} %, ${of('fps').toFixed(1)} frames/s; page ${fs.statSync(page.file).size} bytes`);
}
