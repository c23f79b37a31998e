// One step of a web scenario, played in Debian's chromium through playwright-core while
// the C++ scenario plays the rest of the unit (restarts, stand-ins, files).
// Usage: node web_scenarios.js <playwright dir> <step> <arguments file> <result file>
// The arguments are a JSON object (base URL, password, picture folder and the step's
// own); the step writes a JSON object of what it saw to the result file, its own
// failure as "error". Each wait is on the page's state, with a deadline.
'use strict';
const fs = require('fs');
const path = require('path');

const [playwright, step, argsFile, resultFile] = process.argv.slice(2);
const { chromium } = require(path.join(playwright, 'node_modules/playwright-core'));
const args = JSON.parse(fs.readFileSync(argsFile, 'utf8'));
const result = {};
const kWait = 20000;

async function context(browser, password) {
  const options = { viewport: { width: 1024, height: 900 }, acceptDownloads: true };
  if (password !== undefined && password !== null)
    options.httpCredentials = { username: 'admin', password };
  return browser.newContext(options);
}

async function picture(page, name) {
  await page.screenshot({ path: path.join(args.pictures, name + '.png'), fullPage: true });
}

// The form field of that name: its value as the page shows it.
async function fieldValue(page, name) {
  return page.locator(`[name="${name}"]`).first().inputValue();
}

// Opens the page, sets the field as a user does (typing into a text field, choosing in a
// select: without a value, the last choice other than the current one) and presses the
// form's Apply button; the page that follows is the result, except where the change moves
// the server (moves): then the answer never comes, and the page is opened again at the
// new address. Returns the value set.
async function applyField(page, url, name, value, moves) {
  // Once the page's own scripts have loaded what they ask for, so that nothing they set
  // later overwrites the user's typing.
  await page.goto(url, { waitUntil: 'networkidle' });
  const field = page.locator(`[name="${name}"]`).first();
  const tag = await field.evaluate((e) => e.tagName.toLowerCase());
  if (tag === 'select') {
    if (value === undefined || value === null)
      value = await field.evaluate((s) => Array.from(s.options).filter((o) => !o.selected).pop().value);
    await field.selectOption(String(value));
  } else {
    await field.fill(String(value));
  }
  const form = page.locator('form', { has: field });
  const apply = form.locator('input[type="submit"]').first();
  if (!moves) {
    await Promise.all([page.waitForNavigation({ timeout: kWait }), apply.click()]);
    return String(value);
  }
  // The unit answers the form before it moves; the page is opened elsewhere only after
  // that answer, or the new navigation would cancel the form's request.
  const sent = `${name}=${encodeURIComponent(String(value))}`;
  const [answer] = await Promise.all([
    page.waitForResponse((r) => r.url().includes(sent), { timeout: kWait }),
    apply.click({ noWaitAfter: true })]);
  result.formAnswer = answer.status();
  const deadline = Date.now() + kWait;
  for (;;) {
    try {
      result.reconnectCode = (await page.goto(moves, { timeout: 5000 })).status();
      return String(value);
    } catch (e) {
      if (Date.now() > deadline) throw e;
      await page.waitForTimeout(250);  // the next attempt's pace, as a user retries
    }
  }
}

const bodyText = (page) => page.evaluate(() => (document.body ? document.body.innerText : ''));

const steps = {
  // The status page without credentials, the first framed page refused without them, the
  // factory password accepted, the password changed on the system page.
  async 'first-contact'(browser) {
    const anonymous = await context(browser, null);
    const page = await anonymous.newPage();
    const status = await page.goto(args.base + '/status');
    result.statusCode = status.status();
    result.statusHeading = await page.title();
    await picture(page, 'first-contact-status');
    // Without credentials to give, the browser ends the navigation at the challenge; the
    // context's own HTTP client shows the answer itself.
    try {
      await page.goto(args.base + '/connect');
      result.framedNavigation = 'loaded';
    } catch (e) {
      result.framedNavigation = String(e.message || e).split('\n')[0];
    }
    const framed = await anonymous.request.get(args.base + '/connect');
    result.framedCode = framed.status();
    result.framedChallenge = framed.headers()['www-authenticate'] || '';

    const factory = await context(browser, args.password);
    const system = await factory.newPage();
    result.factoryCode = (await system.goto(args.base + '/system')).status();
    result.passwordFields = await system.$$eval('input[type="password"]',
      (f) => f.map((x) => ({ name: x.name, value: x.value })));
    await system.fill('input[name="sPASSWD1"]', args.newPassword);
    await system.fill('input[name="sPASSWD2"]', args.newPassword);
    await picture(system, 'first-contact-system');
    const form = system.locator('form', { has: system.locator('input[name="sPASSWD1"]') });
    // The page that follows the change is asked with the credentials the browser still
    // holds, which the unit now refuses: the browser ends that navigation.
    try {
      await Promise.all([system.waitForNavigation({ timeout: kWait }),
                         form.locator('input[type="submit"]').first().click()]);
      result.afterChange = 'loaded ' + system.url();
    } catch (e) {
      result.afterChange = String(e.message || e).split('\n')[0];
    }
    const old = await context(browser, args.password);
    result.oldPasswordCode = (await old.request.get(args.base + '/system')).status();
    const fresh = await (await context(browser, args.newPassword)).newPage();
    result.newPasswordCode = (await fresh.goto(args.base + '/system')).status();
    result.newPasswordTitle = await fresh.title();
    await picture(fresh, 'first-contact-new-password');
  },

  // Each change of the table through its page's form; the value each page shows after
  // its Apply. The last change may move the web server (the HTTP port): then the
  // browser opens the page again at args.reconnect.
  async 'apply'(browser) {
    const page = await (await context(browser, args.password)).newPage();
    // A question of the page's checks is answered yes, as a user who means the change.
    result.dialogs = [];
    page.on('dialog', (d) => { result.dialogs.push(d.message()); d.accept(); });
    result.shown = [];
    for (const change of args.changes) {
      const value = await applyField(page, args.base + change.page, change.name, change.value,
                                     change.reconnect && change.reconnect + change.page);
      const url = page.url();
      result.shown.push({ page: change.page, name: change.name, url, set: value,
                          value: await fieldValue(page, change.name) });
      await picture(page, args.prefix + change.page.slice(1));
    }
  },

  // The value each page of the table shows for its field.
  async 'read'(browser) {
    const page = await (await context(browser, args.password)).newPage();
    result.shown = [];
    for (const change of args.changes) {
      const answer = await page.goto(args.base + change.page);
      result.shown.push({ page: change.page, name: change.name, code: answer.status(),
                          value: await fieldValue(page, change.name) });
      await picture(page, args.prefix + change.page.slice(1));
    }
  },

  // The backup button of the software page: the file the browser saves.
  async 'backup'(browser) {
    const page = await (await context(browser, args.password)).newPage();
    await page.goto(args.base + '/update');
    await picture(page, 'backup-software-page');
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: kWait }),
      page.click('input[type="submit"][value="Backup Settings"]')]);
    result.suggested = download.suggestedFilename();
    await download.saveAs(args.zip);
  },

  // A restore from the software page with the parts ticked as args.parts says.
  async 'restore'(browser) {
    const page = await (await context(browser, args.password)).newPage();
    await page.goto(args.base + '/update');
    for (const part of ['buddylist', 'system', 'network'])
      await page.setChecked(`input[name="${part}"]`, args.parts.includes(part));
    await page.setInputFiles('input[name="zipfn"]', args.zip);
    await picture(page, 'restore-' + (args.parts.join('-') || 'nothing'));
    await Promise.all([page.waitForNavigation({ timeout: kWait }),
                       page.click('input[type="submit"][value="Restore Settings"]')]);
    result.url = page.url();
  },

  // An update file chosen into the software page's form as a file dialog does and sent;
  // with args.follow, every reload of the progress page until the result page.
  async 'upload'(browser) {
    const page = await (await context(browser, args.password)).newPage();
    await page.goto(args.base + '/update');
    await page.setInputFiles('input[name="sUPLOADFILE"]', args.file);
    await Promise.all([page.waitForNavigation({ timeout: 60000 }),
                       page.click('input[type="submit"][value="Upload"]')]);
    result.first = await bodyText(page);
    await picture(page, args.prefix + '-answer');
    result.progressLoads = 0;
    while (args.follow && result.first.includes('Programming:')) {
      await page.waitForNavigation({ timeout: 60000 });  // the page reloads itself
      const text = await bodyText(page);
      if (!text.includes('Programming:')) {
        result.last = text;
        break;
      }
      if (++result.progressLoads === 1) await picture(page, args.prefix + '-progress');
    }
    if (args.follow) await picture(page, args.prefix + '-result');
  },

  // The software page's reboot form with a bank chosen.
  async 'reboot'(browser) {
    const page = await (await context(browser, args.password)).newPage();
    await page.goto(args.base + '/update');
    result.bankText = await bodyText(page);
    await page.check(`input[name="sREBOOT"][value="${args.bank}"]`);
    await Promise.all([page.waitForNavigation({ timeout: kWait }),
                       page.click('input[type="submit"][value="Reboot"]')]);
    result.text = await bodyText(page);
    await picture(page, 'reboot-page');
  },

  // The logs page: the front panel's picture as the browser loaded it, and the log
  // archive the page links to.
  async 'logs'(browser) {
    const page = await (await context(browser, args.password)).newPage();
    await page.goto(args.base + '/logs');
    await page.waitForFunction(() => Array.from(document.images)
      .some((i) => i.src.includes('screenshot') && i.complete && i.naturalWidth > 0),
    null, { timeout: kWait });
    // The picture as the browser decoded it: its size and the grey of two points.
    result.screenshot = await page.$$eval('img', (i) => i.filter((x) => x.src.includes('screenshot'))
      .map((x) => {
        const canvas = document.createElement('canvas');
        canvas.width = x.naturalWidth;
        canvas.height = x.naturalHeight;
        const g = canvas.getContext('2d');
        g.drawImage(x, 0, 0);
        const at = (px, py) => g.getImageData(px, py, 1, 1).data[1];
        return { src: x.getAttribute('src'), width: x.naturalWidth, height: x.naturalHeight,
                 left: at(20, 30), right: at(200, 30) };
      }));
    await picture(page, 'logs-page');
    const link = page.locator('a[href="/logzip"]').first();
    result.archiveHref = await link.getAttribute('href');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }),
                                          link.click()]);
    result.suggested = download.suggestedFilename();
    await download.saveAs(args.archive);
  },
};

async function main() {
  const browser = await chromium.launch({ executablePath: args.chromium || '/usr/bin/chromium',
                                          args: ['--no-sandbox', '--disable-gpu'] });
  try {
    if (!steps[step]) throw new Error('no step ' + step);
    await steps[step](browser);
  } catch (e) {
    result.error = String((e && e.stack) || e);
  } finally {
    await browser.close();
  }
  fs.writeFileSync(resultFile, JSON.stringify(result));
}

main();
