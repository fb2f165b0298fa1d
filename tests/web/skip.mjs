// What the browser tests do when the page or playwright-core is missing: on a developer's machine
// the test reports itself skipped (exit 77); under CI=true a test that cannot run fails (exit 1),
// with the reason, so a broken machine cannot pass without having opened the page.
export function skip(reason) {
  if (process.env.CI === 'true') {
    console.log(`FAIL: ${reason} (CI=true: a test that cannot run fails)`);
    process.exit(1);
  }
  console.log(`skipped: ${reason}`);
  process.exit(77);
}
