// A page of another site in Debian's chromium, driven by playwright-core: the browser is
// logged in to the unit, then opens the other site's page, which loads a picture from a
// settings URL of the unit and submits a settings form to it.
// Usage: node other_site.js <playwright dir> <unit URL> <password> <other site URL> <result file>
// Writes a JSON object with the status of each request the other page made of the unit,
// and of the unit's own page afterwards; its own failures go to "error".
'use strict';
const fs = require('fs');
const path = require('path');

const [playwright, unit, password, site, resultFile] = process.argv.slice(2);
const { chromium } = require(path.join(playwright, 'node_modules/playwright-core'));
const result = {};

async function main() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
                                          args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const context = await browser.newContext({ httpCredentials: { username: 'admin', password } });
    const page = await context.newPage();
    result.login = (await page.goto(unit + '/streaming')).status();
    const wanted = (name) => page.waitForResponse((r) => r.url().includes('DEVNAME=' + name),
                                                  { timeout: 15000 });
    const picture = wanted('Evil_img');
    const form = wanted('Evil_form');
    await page.goto(site + '/attack.html');
    result.picture = (await picture).status();
    result.form = (await form).status();
    await page.waitForURL(/DEVNAME=Evil_form/, { timeout: 15000 });
    result.own = (await page.goto(unit + '/streaming')).status();
  } catch (e) {
    result.error = String(e);
  } finally {
    await browser.close();
  }
}

main().then(() => fs.writeFileSync(resultFile, JSON.stringify(result)));
