// Live audio meters from the unit's meter stream ("/tlr/mtr"): meters_init(id) fills the
// element of that id with one bar per channel of the input and output peaks and keeps
// them moving while the page is open. The stream sends, at each interval, the block
//   MTR OCH 1 PEEK:<left>:<right>
//   MTR ICH 1 PEEK:<left>:<right>
// followed by an empty line; the values are signed 16-bit peaks.
(function () {
  'use strict';

  var INTERVAL_MS = 100;
  // Each request ends after this long and a new one starts, so that the text the
  // browser keeps for one request stays small.
  var DURATION_S = 300;
  var RETRY_MS = 2000;
  var FULL_SCALE = 32767;
  var LINE = /^MTR (OCH|ICH) 1 PEEK:(-?\d+):(-?\d+)$/;
  var ROWS = [
    { key: 'ICH', label: 'Input' },
    { key: 'OCH', label: 'Output' }
  ];

  function el(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.appendChild(document.createTextNode(text));
    return node;
  }

  function percent(value) {
    var level = Math.abs(value) / FULL_SCALE;
    return Math.min(100, Math.round(level * 100));
  }

  function buildMeters(area) {
    var bars = {};
    while (area.firstChild) area.removeChild(area.firstChild);
    var table = el('table', 'meters');
    ROWS.forEach(function (row) {
      ['L', 'R'].forEach(function (side, channel) {
        var tr = el('tr');
        tr.appendChild(el('td', 'meterLabel', row.label + ' ' + side));
        var cell = el('td', 'meterCell');
        var track = el('div', 'meterTrack');
        track.style.cssText = 'width:300px;height:12px;border:1px solid #888;background:#eee';
        var bar = el('div', 'meterBar');
        bar.style.cssText = 'width:0%;height:100%;background:#2a2';
        track.appendChild(bar);
        cell.appendChild(track);
        tr.appendChild(cell);
        var value = el('td', 'meterValue', '0');
        tr.appendChild(value);
        table.appendChild(tr);
        bars[row.key + channel] = { bar: bar, value: value };
      });
    });
    area.appendChild(table);
    return bars;
  }

  function show(bars, key, values) {
    values.forEach(function (v, channel) {
      var meter = bars[key + channel];
      if (!meter) return;
      var p = percent(v);
      meter.bar.style.width = p + '%';
      meter.bar.style.background = p >= 90 ? '#d22' : p >= 70 ? '#db2' : '#2a2';
      meter.value.firstChild.nodeValue = String(v);
    });
  }

  // Reads the stream of one request; the text grows as the blocks arrive, and only
  // complete lines are taken.
  function stream(bars) {
    var xhr = new XMLHttpRequest();
    var taken = 0;
    function take() {
      var text = xhr.responseText;
      var end = text.lastIndexOf('\n');
      if (end < taken) return;
      text.substring(taken, end).split('\n').forEach(function (line) {
        var m = LINE.exec(line.trim());
        if (m) show(bars, m[1], [parseInt(m[2], 10), parseInt(m[3], 10)]);
      });
      taken = end + 1;
    }
    xhr.onprogress = take;
    xhr.onload = function () {
      take();
      stream(bars);
    };
    xhr.onerror = function () {
      window.setTimeout(function () { stream(bars); }, RETRY_MS);
    };
    xhr.open('GET', '/tlr/mtr?interval=' + INTERVAL_MS + '&duration=' + DURATION_S, true);
    xhr.send();
  }

  window.meters_init = function (id) {
    var area = document.getElementById(id);
    if (!area) return;
    stream(buildMeters(area));
  };
})();
