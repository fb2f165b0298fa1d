// headless_chromium.mjs -- the benches' browser: the system Chromium (CHROMIUM overrides), headless,
// driven by playwright-core from tests/web (npm ci there); exits 77 when playwright-core is missing.
// A fresh profile each launch (playwright makes one and passes it as --user-data-dir).
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));

export async function launchChromium() {
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch {
    console.error('playwright-core is not installed (npm ci in tests/web)');
    process.exit(77);
  }
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}
