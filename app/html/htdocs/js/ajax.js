// Fetches a page fragment into an element, once or periodically.
//
// R7ajax_init(targetId, busyId, url, periodMs, delayMs)
//   targetId  the element whose content the fragment replaces
//   busyId    an element marked with the class "busy" while a fetch runs, or null
//   url       where the fragment comes from
//   periodMs  milliseconds between fetches; 1 means a single fetch
//   delayMs   optional milliseconds before the first fetch (default 0)
// A fetch that fails leaves the element as it was; the next one tries again.
function R7ajax_init(targetId, busyId, url, periodMs, delayMs) {
  var target = document.getElementById(targetId);
  var busy = busyId ? document.getElementById(busyId) : null;
  if (!target) return null;
  var running = false;
  var state = { timer: null, stop: function () { if (state.timer) clearInterval(state.timer); } };

  function mark(on) {
    if (!busy) return;
    if (on) {
      busy.className = (busy.className + ' busy').replace(/^\s+/, '');
    } else {
      busy.className = busy.className.replace(/(^|\s)busy(\s|$)/, ' ').replace(/^\s+|\s+$/g, '');
    }
  }

  function fetchOnce() {
    if (running) return;
    running = true;
    mark(true);
    var request = new XMLHttpRequest();
    request.onreadystatechange = function () {
      if (request.readyState !== 4) return;
      if (request.status === 200) target.innerHTML = request.responseText;
      running = false;
      mark(false);
    };
    request.open('GET', url, true);
    request.send(null);
  }

  function start() {
    fetchOnce();
    if (periodMs > 1) state.timer = setInterval(fetchOnce, periodMs);
  }

  if (delayMs && delayMs > 0) {
    setTimeout(start, delayMs);
  } else {
    start();
  }
  return state;
}
