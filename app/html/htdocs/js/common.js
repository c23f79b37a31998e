// Helpers the page scripts share. Every text that comes from the unit (aliases, names,
// groups, status texts) goes into the page as text, never as markup: element() builds
// nodes with createTextNode only.
(function (window) {
  'use strict';

  var qn = window.qn || {};

  // A new element with an optional class and text.
  qn.element = function (tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.appendChild(document.createTextNode(String(text)));
    return node;
  };

  // The query text of an object's fields, each value URL-encoded.
  qn.query = function (fields) {
    var parts = [];
    Object.keys(fields).forEach(function (name) {
      var value = fields[name];
      if (value === undefined || value === null) return;
      parts.push(encodeURIComponent(name) + '=' + encodeURIComponent(String(value)));
    });
    return parts.length ? '?' + parts.join('&') : '';
  };

  // GET of a JSON document; done(data) or failed(status).
  qn.getJson = function (url, done, failed) {
    var request = new XMLHttpRequest();
    request.open('GET', url, true);
    request.onreadystatechange = function () {
      if (request.readyState !== 4) return;
      if (request.status === 200 && request.responseText.length) {
        var data;
        try {
          data = JSON.parse(request.responseText);
        } catch (e) {
          if (failed) failed(request.status);
          return;
        }
        done(data);
      } else if (failed) {
        failed(request.status);
      }
    };
    request.send();
  };

  // GET of a command; done(answer text) with "OK" or the unit's error text.
  qn.command = function (url, done) {
    var request = new XMLHttpRequest();
    request.open('GET', url, true);
    request.onreadystatechange = function () {
      if (request.readyState !== 4) return;
      if (done) done(request.status, request.responseText.replace(/\s+$/, ''));
    };
    request.send();
  };

  window.qn = qn;
})(window);
