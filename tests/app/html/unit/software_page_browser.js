// Drives headless Chromium through its DevTools protocol (node's WebSocket) on the
// software page of a running web unit: the upload form filled with a file as a user's
// file dialog does (DOM.setFileInputFiles), the form sent, every page load noted until
// the result page. Prints one JSON line: the loads (seconds since the upload, whether the
// page showed the progress) and the body text of the last one; pictures go to the folder.
// Usage: node --experimental-websocket software_page_browser.js <chromium> <profile dir>
//        <base URL with credentials> <file> <picture folder>
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');

const [chromium, profile, base, file, pictures] = process.argv.slice(2);
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-extensions',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--remote-debugging-port=9222', '--user-data-dir=' + profile, '--window-size=1024,768',
  'about:blank'];
if (process.getuid() === 0) args.unshift('--no-sandbox');
const browser = spawn(chromium, args, { stdio: 'ignore' });
const fail = (why) => { console.log(JSON.stringify({ error: String(why) })); browser.kill(); process.exit(1); };
setTimeout(() => fail('timeout'), 120000);

async function pageSocket() {
  for (let i = 0; i < 100; ++i) {
    try {
      const list = await (await fetch('http://127.0.0.1:9222/json/list')).json();
      const page = list.find((t) => t.type === 'page');
      if (page) return page.webSocketDebuggerUrl;
    } catch (e) { /* not listening yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('no DevTools page');
}

(async () => {
  const ws = new WebSocket(await pageSocket());
  await new Promise((r) => ws.addEventListener('open', r));
  let id = 0;
  const pending = new Map();
  const listeners = [];
  ws.addEventListener('message', (event) => {
    const m = JSON.parse(event.data);
    if (m.id && pending.has(m.id)) { pending.get(m.id)(m); pending.delete(m.id); }
    else listeners.forEach((l) => l(m));
  });
  const send = (method, params = {}) => new Promise((resolve) => {
    pending.set(++id, resolve);
    ws.send(JSON.stringify({ id, method, params }));
  });
  const loaded = () => new Promise((resolve) => {
    const l = (m) => { if (m.method === 'Page.loadEventFired') { listeners.splice(listeners.indexOf(l), 1); resolve(); } };
    listeners.push(l);
  });
  const text = async () => (await send('Runtime.evaluate', { expression: 'document.body ? document.body.innerText : ""', returnByValue: true })).result.result.value;
  const html = async () => (await send('Runtime.evaluate', { expression: 'document.documentElement.outerHTML', returnByValue: true })).result.result.value;
  const picture = async (name) => {
    const shot = await send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(pictures + '/' + name + '.png', Buffer.from(shot.result.data, 'base64'));
  };
  await send('Page.enable');
  await send('DOM.enable');
  await send('Runtime.enable');
  let load = loaded();
  await send('Page.navigate', { url: base + '/update' });
  await load;
  await picture('software-page');
  const doc = await send('DOM.getDocument', {});
  const input = await send('DOM.querySelector', { nodeId: doc.result.root.nodeId, selector: 'input[name=sUPLOADFILE]' });
  if (!input.result || !input.result.nodeId) fail('no file input');
  await send('DOM.setFileInputFiles', { nodeId: input.result.nodeId, files: [file] });
  const chosen = (await send('Runtime.evaluate', { expression: 'document.forms["f1"].sUPLOADFILE.files.length', returnByValue: true })).result.result.value;
  const start = Date.now();
  load = loaded();
  await send('Runtime.evaluate', { expression: 'document.forms["f1"].submit()' });
  const loads = [];
  let progressPictured = false;
  for (;;) {
    await load;
    load = loaded();
    const body = await text();
    const progress = body.includes('Programming:');
    loads.push({ at: (Date.now() - start) / 1000, progress, refresh: (await html()).includes('http-equiv="refresh" content="3"') });
    if (progress && !progressPictured) { await picture('software-progress'); progressPictured = true; }
    if (!progress) {
      await picture('software-result');
      console.log(JSON.stringify({ chosen, loads, body }));
      break;
    }
  }
  ws.close();
  browser.kill();
  process.exit(0);
})().catch(fail);
