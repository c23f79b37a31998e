// Runs htdocs/js/meters.js under node against a running web unit: a small DOM and an
// XMLHttpRequest that reads the real "/tlr/mtr" stream as a browser does (the response
// text growing as the blocks arrive). Exits 0 once the four meters show the expected
// values and bar widths, 1 at the deadline with what they showed.
//
// Usage: node meters_js.js <meters.js> <web port> <ICH L> <ICH R> <OCH L> <OCH R>
'use strict';

const fs = require('fs');
const http = require('http');
const vm = require('vm');

const [script, port, ...want] = process.argv.slice(2);
const expected = want.map(Number);

class Node {
  constructor(tag) {
    this.tag = tag;
    this.childNodes = [];
    this.style = {};
    this.className = '';
  }
  get firstChild() { return this.childNodes[0] || null; }
  appendChild(child) { this.childNodes.push(child); return child; }
  removeChild(child) { this.childNodes.splice(this.childNodes.indexOf(child), 1); return child; }
  all(className, found = []) {
    if (this.className === className) found.push(this);
    this.childNodes.forEach((c) => c instanceof Node && c.all(className, found));
    return found;
  }
}

const area = new Node('div');
const document = {
  createElement: (tag) => new Node(tag),
  createTextNode: (text) => ({ nodeValue: text }),
  getElementById: (id) => (id === 'meterDiv' ? area : null),
};

class XMLHttpRequest {
  open(method, url) { this.url = url; }
  send() {
    this.responseText = '';
    http.get({ host: '127.0.0.1', port: Number(port), path: this.url }, (res) => {
      res.setEncoding('latin1');
      res.on('data', (chunk) => { this.responseText += chunk; if (this.onprogress) this.onprogress(); });
      res.on('end', () => this.onload && this.onload());
    }).on('error', () => this.onerror && this.onerror());
  }
}

const window = { setTimeout };
vm.runInNewContext(fs.readFileSync(script, 'utf8'), { window, document, XMLHttpRequest });
window.meters_init('meterDiv');

function shown() {
  const values = area.all('meterValue').map((v) => Number(v.firstChild.nodeValue));
  const widths = area.all('meterBar').map((b) => b.style.width);
  return { values, widths };
}

const widthOf = (v) => Math.min(100, Math.round((Math.abs(v) / 32767) * 100)) + '%';
const deadline = Date.now() + 10000;
(function poll() {
  const { values, widths } = shown();
  const same = values.length === 4 && values.every((v, i) => v === expected[i]) &&
               widths.every((w, i) => w === widthOf(expected[i]));
  if (same) {
    console.log('OK', values.join(' '), widths.join(' '));
    process.exit(0);
  }
  if (Date.now() > deadline) {
    console.log('FAIL: the meters show', values.join(' '), widths.join(' '));
    process.exit(1);
  }
  setTimeout(poll, 50);
})();
