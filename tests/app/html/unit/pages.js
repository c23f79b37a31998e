// Drives Debian's chromium through playwright-core over the connect and meters pages of a
// running web unit, while the C++ test plays the call control and feeds statistics.
// Usage: node pages.js <playwright dir> <base URL> <password> <picture dir> <result file>
// Writes a JSON object of what it saw to the result file; its own failures go to
// "error". Each step waits on the page's state, never on fixed sleeps alone.
'use strict';
const fs = require('fs');
const path = require('path');

const [playwright, base, password, pictures, resultFile] = process.argv.slice(2);
const { chromium } = require(path.join(playwright, 'node_modules/playwright-core'));
const result = {};
const MARKUP = '<img src=x onerror="window.__injected=1">Bad<b>';

async function rows(page) {
  return page.$$eval('#autodialTable tbody tr[data-key]', (trs) =>
    trs.map((tr) => ({ key: tr.getAttribute('data-key'),
                       alias: tr.querySelector('td.alias').textContent })));
}

async function waitForAlias(page, alias, present) {
  await page.waitForFunction(([a, p]) => {
    const cells = Array.from(document.querySelectorAll('#autodialTable td.alias'));
    return cells.some((c) => c.textContent === a) === p;
  }, [alias, present], { timeout: 15000 });
}

async function selectAlias(page, alias) {
  const row = page.locator('#autodialTable tbody tr', { has: page.locator('td.alias', { hasText: alias }) });
  await row.first().click();
}

async function fillDialog(page, fields) {
  const dialog = page.locator('.autodial-dialog');
  for (const [name, value] of Object.entries(fields)) {
    await dialog.locator(`input[name="${name}"]`).fill(value);
  }
  await page.locator('.ui-dialog-buttonpane button', { hasText: 'Save' }).click();
}

async function main() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
                                          args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const context = await browser.newContext({ httpCredentials: { username: 'admin', password },
                                               viewport: { width: 1024, height: 900 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(base + '/connect');
    await page.waitForSelector('#congraphPlot canvas', { timeout: 15000 });
    await page.waitForSelector('#autodialTable tbody tr', { timeout: 15000 });
    const sections = await page.$eval('body', (b) => b.innerText);
    result.fallbackGone = !sections.includes('does not support');
    // The graph gains points while statistics arrive.
    const points = () => page.evaluate(() => jQuery('#congraphPlot').data('plot').getData()[0].data.length);
    result.pointsBefore = await points();
    await page.waitForFunction((n) => jQuery('#congraphPlot').data('plot').getData()[0].data.length >= n + 3,
                               result.pointsBefore, { timeout: 15000 });
    result.pointsAfter = await points();
    result.lastRate = await page.evaluate(() => {
      const data = jQuery('#congraphPlot').data('plot').getData()[0].data;
      return data[data.length - 1][1];
    });
    result.axisMax = await page.evaluate(() => jQuery('#congraphPlot').data('plot').getAxes().yaxis.max);
    // The table lists what storage holds.
    const stored = await page.evaluate(() => fetch('/json/peers').then((r) => r.json()));
    await page.waitForFunction((n) => document.querySelectorAll('#autodialTable tbody tr[data-key]').length === n,
                               stored.length, { timeout: 15000 });
    result.storedCount = stored.length;
    result.tableCount = (await rows(page)).length;

    // Add an entry whose alias holds markup: shown as text, its handler never runs.
    await page.click('#autodialAdd');
    await fillDialog(page, { addr: 'rvcp:pagepeer@grp', alias: MARKUP });
    await waitForAlias(page, MARKUP, true);
    result.injected = await page.evaluate(() => window.__injected === 1);
    result.imagesInTable = await page.$$eval('#autodialTable img', (i) => i.length);
    await page.screenshot({ path: path.join(pictures, 'connect-page.png'), fullPage: true });

    // Call the entry and hang up.
    await selectAlias(page, 'Bad');
    await page.click('#autodialCall');
    await page.waitForSelector('.autodial-message:has-text("Calling")', { timeout: 10000 });
    fs.writeFileSync(resultFile + '.called', '');
    await page.click('#autodialHangUp');
    await page.waitForSelector('.autodial-message:has-text("Call ended")', { timeout: 10000 });

    // Edit, then delete.
    await selectAlias(page, 'Bad');
    await page.click('#autodialEdit');
    await fillDialog(page, { alias: 'Edited entry' });
    await waitForAlias(page, 'Edited entry', true);
    result.afterEdit = await page.evaluate(() => fetch('/json/peers').then((r) => r.json()));
    await selectAlias(page, 'Edited entry');
    await page.click('#autodialDelete');
    await waitForAlias(page, 'Edited entry', false);
    result.afterDelete = await page.evaluate(() => fetch('/json/peers').then((r) => r.json()));

    // The directory: groups, then the devices of one.
    await page.click('#autodialDirectory');
    await page.fill('.directory input[name="filter"]', 'a');
    await page.click('.directory button:has-text("Groups")');
    await page.waitForFunction(() => document.querySelectorAll('li.directory-group').length >= 2,
                               null, { timeout: 15000 });
    result.groups = await page.$$eval('li.directory-group', (l) => l.map((x) => x.textContent));
    result.groupMarkup = await page.$$eval('li.directory-group b', (b) => b.length);
    await page.click('li.directory-group a >> nth=0');
    await page.waitForFunction(() => document.querySelectorAll('.directory-devices tr').length >= 2,
                               null, { timeout: 15000 });
    result.devices = await page.$$eval('.directory-devices td.device-name', (d) => d.map((x) => x.textContent));
    await page.screenshot({ path: path.join(pictures, 'connect-directory.png'), fullPage: true });

    // The meters page draws from the stream.
    await page.goto(base + '/meters');
    await page.waitForFunction(() => Array.from(document.querySelectorAll('#meters_area .meterValue'))
      .some((v) => v.textContent === '16384'), null, { timeout: 15000 });
    result.meters = await page.$$eval('#meters_area .meterValue', (v) => v.map((x) => x.textContent));
    await page.screenshot({ path: path.join(pictures, 'meters-page.png'), fullPage: true });
    result.pageErrors = errors;

    // Without scripts both fallback texts show.
    const plain = await browser.newContext({ httpCredentials: { username: 'admin', password },
                                             javaScriptEnabled: false });
    const noScript = await plain.newPage();
    await noScript.goto(base + '/connect');
    result.noScriptTexts = await noScript.$$eval('#jquerySectCongraph, #jquerySectAutodial',
      (d) => d.map((x) => ({ text: x.innerText, color: getComputedStyle(x.querySelector('span')).color,
                             visible: x.getBoundingClientRect().height > 0 })));
    await noScript.screenshot({ path: path.join(pictures, 'connect-no-scripts.png'), fullPage: true });
    for (const [url, name] of [['/reboot', 'reboot-page'], ['/connect_old', 'classic-connect-page']]) {
      await noScript.goto(base + url);
      await noScript.screenshot({ path: path.join(pictures, name + '.png'), fullPage: true });
    }
  } catch (e) {
    result.error = String(e && e.stack || e);
  } finally {
    await browser.close();
  }
  fs.writeFileSync(resultFile, JSON.stringify(result));
}

main();
