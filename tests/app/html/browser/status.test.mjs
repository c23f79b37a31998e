// The status page in a real browser: opened without credentials, its fragment follows
// the unit's call state within one refresh period. Run by node's test runner from the
// web unit's test (tests/app/html/unit/BrowserTest.cpp), which sends the call state once
// this script says the page is loaded. Settings come from the environment:
//   QN_PLAYWRIGHT_DIR  the folder whose node_modules holds playwright-core
//   QN_CHROMIUM        the browser to launch
//   QN_BASE_URL        the unit's web address
//   QN_PROFILE_DIR     a fresh user-data folder (inside the unit root)
//   QN_LOADED_FILE     written once the page is loaded
//   QN_SCREENSHOT      where the PNG of the page goes
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';

const require = createRequire(`${process.env.QN_PLAYWRIGHT_DIR}/`);
const { chromium } = require('playwright-core');

// The background traffic a fresh profile starts is switched off, as in the other
// browser tests of the web interface.
const kFlags = [
  '--disable-gpu', '--no-first-run', '--disable-extensions', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic',
];

test('the status page follows the call state without a login', async () => {
  const args = [...kFlags];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(process.env.QN_PROFILE_DIR, {
    executablePath: process.env.QN_CHROMIUM,
    headless: true,
    args,
    viewport: { width: 1024, height: 900 },
  });
  try {
    const page = await context.newPage();
    const response = await page.goto(`${process.env.QN_BASE_URL}/status`);
    assert.equal(response.status(), 200);
    const status = page.locator('#updateStatus td', { hasText: /^(Not connected|Connected)$/ });
    assert.equal(await status.first().textContent(), 'Not connected');
    writeFileSync(process.env.QN_LOADED_FILE, 'loaded\n');
    const started = Date.now();
    await page.waitForFunction(() => {
      const cells = document.querySelectorAll('#updateStatus td.green');
      return Array.from(cells).some((c) => c.textContent === 'Connected' &&
                                           c.classList.contains('bold'));
    }, null, { timeout: 4500, polling: 100 });
    const waited = Date.now() - started;
    assert.ok(waited <= 4000, `the fragment took ${waited} ms`);
    await page.screenshot({ path: process.env.QN_SCREENSHOT, fullPage: true });
  } finally {
    await context.close();
  }
});
