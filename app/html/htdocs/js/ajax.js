/* Fetches a fragment of the web server into an element of the page: once, a number of
 * times or periodically. */
'use strict';

var r7ajaxTimers = {};

/* targetId receives the fragment's text; wrapperId names the fetch (a new fetch of that
 * name replaces a running one); count 0 repeats without end, otherwise that many times,
 * intervalMs apart (the first fetch is at once). */
function R7ajax_init(targetId, wrapperId, url, count, intervalMs) {
  var left = count || 0;
  var interval = intervalMs || 1000;
  if (r7ajaxTimers[wrapperId]) window.clearTimeout(r7ajaxTimers[wrapperId]);
  function fetchOnce() {
    var request = new XMLHttpRequest();
    request.open('GET', url, true);
    request.onreadystatechange = function () {
      if (request.readyState !== 4) return;
      var target = document.getElementById(targetId);
      if (target && request.status === 200) target.innerHTML = request.responseText;
      if (count === 0 || --left > 0) r7ajaxTimers[wrapperId] = window.setTimeout(fetchOnce, interval);
    };
    request.send(null);
  }
  fetchOnce();
  return false;
}
