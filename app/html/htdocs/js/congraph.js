// The connection statistics of the running call as a live graph (flot, time axis): the
// receive and transmit bit rates and the lost and concealed packets per second, from
// /json/connection_stats once a second, with the call's status line above the graph.
(function ($) {
  'use strict';

  var SECTION = 'jquerySectCongraph';
  var POLL_MS = 1000;
  var POINTS = 120;
  var el = window.qn.element;
  var series = { rcvRate: [], xmtRate: [], lost: [], concealed: [] };
  var last = null;
  var LINES = [
    { key: 'rcvRate', label: 'Receive kbit/s', color: '#1f5fbf', yaxis: 1 },
    { key: 'xmtRate', label: 'Transmit kbit/s', color: '#2e8b3a', yaxis: 1 },
    { key: 'lost', label: 'Lost packets/s', color: '#c03030', yaxis: 2 },
    { key: 'concealed', label: 'Concealed packets/s', color: '#d08a00', yaxis: 2 }
  ];
  var plot, status;

  function push(list, point) {
    list.push(point);
    if (list.length > POINTS) list.shift();
  }

  function perSecond(now, before, seconds) {
    return seconds > 0 ? Math.max(0, (now - before) / seconds) : 0;
  }

  function update(stats) {
    var t = Date.now();
    var call = stats.call || {};
    status.textContent = (call.status || '') + (call.peer ? ' - ' + call.peer : '') +
                         (call.duration ? ' (' + call.duration + ')' : '');
    push(series.rcvRate, [t, stats.rcv.bitrate]);
    push(series.xmtRate, [t, stats.xmt.bitrate]);
    if (last) {
      var seconds = (t - last.t) / 1000;
      push(series.lost, [t, perSecond(stats.rcv.pkts.lost, last.lost, seconds)]);
      push(series.concealed, [t, perSecond(stats.rcv.pkts.concealed, last.concealed, seconds)]);
    }
    last = { t: t, lost: stats.rcv.pkts.lost, concealed: stats.rcv.pkts.concealed };
    plot.setData(LINES.map(function (line) {
      return { data: series[line.key], color: line.color, yaxis: line.yaxis };
    }));
    plot.setupGrid(true);  // the axes follow the data
    plot.draw();
  }

  function poll() {
    window.qn.getJson('/json/connection_stats', update, function () {
      status.textContent = 'No statistics';
    });
  }

  function start() {
    var section = document.getElementById(SECTION);
    if (!section || !window.jQuery || !$.plot) return;
    $(section).empty().addClass('congraph');
    section.appendChild(el('div', 'congraph-title', 'Connection statistics'));
    status = el('div', 'congraph-status', '');
    section.appendChild(status);
    var area = el('div', 'congraph-plot');
    area.id = 'congraphPlot';
    section.appendChild(area);
    var legend = el('div', 'congraph-legend');
    LINES.forEach(function (line) {
      var item = el('span', 'congraph-key');
      var swatch = el('span', 'congraph-swatch');
      swatch.style.background = line.color;
      item.appendChild(swatch);
      item.appendChild(document.createTextNode(line.label));
      legend.appendChild(item);
    });
    section.appendChild(legend);
    plot = $.plot(area, [], {
      xaxis: { mode: 'time', timeBase: 'milliseconds', timezone: 'browser' },
      yaxes: [{ min: 0 }, { min: 0, position: 'right' }],
      series: { lines: { show: true, lineWidth: 2 } }
    });
    poll();
    window.setInterval(poll, POLL_MS);
  }

  $(start);
})(jQuery);
