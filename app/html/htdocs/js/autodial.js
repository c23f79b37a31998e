// The autodial application of the connect page: the phonebook from /json/peers with the
// peers' online states, calls placed and ended through /cmd/call, entries added, edited
// and deleted through /cmd/peers, and the directory server's groups and devices browsed
// through /cmd/server, whose answers arrive one JSON text after the other on one open
// request. Every alias, name and group is shown as text: they come from users and from
// the network.
(function ($) {
  'use strict';

  var SECTION = 'jquerySectAutodial';
  var REFRESH_MS = 5000;
  var STATUS = { 0: 'unknown', 1: 'offline', 2: 'online' };
  var REDIAL = [['-1', 'Default'], ['0', 'Off'], ['1', '3 times'], ['2', '10 times'],
                ['3', 'Forever']];
  var el = window.qn.element;
  var peers = [];
  var grid, message;

  function say(text, isError) {
    message.text(text).toggleClass('error', !!isError);
  }

  function selectedPeer() {
    var key = grid.qnGrid('selected');
    for (var i = 0; i < peers.length; ++i) {
      if (String(peers[i].id) === key) return peers[i];
    }
    return null;
  }

  function statusCell(peer) {
    var state = STATUS[peer.status] || 'unknown';
    var texts = $.qnGrid.texts;
    return el('span', 'peerstatus ' + state, texts[state] || state);
  }

  function refresh() {
    window.qn.getJson('/json/peers', function (list) {
      peers = Array.isArray(list) ? list : [];
      grid.qnGrid('rows', peers);
    }, function (status) {
      say('The phonebook could not be read (' + status + ')', true);
    });
  }

  // A command; the phonebook is read again after changes.
  function run(url, doneText, reload) {
    window.qn.command(url, function (status, text) {
      if (status === 200 && text === 'OK') {
        say(doneText, false);
        if (reload) refresh();
      } else {
        say(text || ('Error ' + status), true);
      }
    });
  }

  function uriOf(peer) {
    if (peer.protocol === 'rvcp' && peer.group) return 'rvcp:' + peer.name + '@' + peer.group;
    return (peer.protocol || 'rvcp') + ':' + peer.name;
  }

  function field(form, label, input) {
    var row = el('tr');
    row.appendChild(el('td', 'label', label));
    var cell = el('td');
    cell.appendChild(input);
    row.appendChild(cell);
    form.appendChild(row);
    return input;
  }

  function textInput(name, value) {
    var input = el('input');
    input.type = 'text';
    input.name = name;
    input.value = value === undefined || value === null ? '' : String(value);
    return input;
  }

  // The add and edit dialog; peer null adds a new entry.
  function editDialog(peer) {
    var box = $(el('div', 'autodial-dialog'));
    var form = el('table');
    var address = field(form, 'Address', textInput('addr', peer ? uriOf(peer) : 'rvcp:'));
    var alias = field(form, 'Alias', textInput('alias', peer ? peer.alias : ''));
    var grpwd = field(form, 'Group password', textInput('grpwd', peer ? peer.grpwd : ''));
    var panic = field(form, 'Panic input', textInput('panic', peer ? peer.panic : 0));
    var redial = el('select');
    REDIAL.forEach(function (choice) {
      var option = el('option', null, choice[1]);
      option.value = choice[0];
      redial.appendChild(option);
    });
    redial.value = peer ? String(peer.redial) : '-1';
    field(form, 'Redial', redial);
    var codec = el('input');
    codec.type = 'checkbox';
    codec.name = 'codec';
    field(form, 'Use the current codec settings', codec);
    box.append(form);
    $(codec).qnCheckbox();
    box.dialog({
      title: peer ? 'Edit entry' : 'Add entry',
      modal: true,
      width: 420,
      close: function () { box.dialog('destroy').remove(); },
      buttons: {
        Save: function () {
          var fields = { addr: address.value, alias: alias.value, grpwd: grpwd.value,
                         panic: panic.value, redial: redial.value };
          if (peer) fields.id = peer.id;
          if (codec.checked) fields.codec = 'yes';
          run('/cmd/peers/add' + window.qn.query(fields), peer ? 'Entry changed' : 'Entry added',
              true);
          box.dialog('close');
        },
        Cancel: function () { box.dialog('close'); }
      }
    });
  }

  // Reads the texts of a directory answer as they arrive: after the blank block, each text
  // ends with two line feeds. each(list) gets every complete text once.
  function streamQuery(url, each, ended) {
    var request = new XMLHttpRequest();
    var used = 0;
    function take() {
      var text = request.responseText;
      for (;;) {
        var end = text.indexOf('\n\n', used);
        if (end < 0) break;
        var piece = text.substring(used, end).trim();
        used = end + 2;
        if (!piece.length) continue;
        try {
          each(JSON.parse(piece));
        } catch (e) {
          ended('The directory answer could not be read');
          return;
        }
      }
    }
    request.open('GET', url, true);
    request.onprogress = take;
    request.onreadystatechange = function () {
      if (request.readyState !== 4) return;
      if (request.status === 200) take();
      ended(request.status === 200 ? null : 'The directory server gave no answer');
    };
    request.send();
    return request;
  }

  function directoryDialog() {
    var box = $(el('div', 'autodial-dialog directory'));
    var filter = textInput('filter', '');
    var top = el('div', 'directory-filter');
    top.appendChild(document.createTextNode('Filter '));
    top.appendChild(filter);
    var groupsButton = el('button', null, 'Groups');
    top.appendChild(groupsButton);
    box.append(top);
    var state = el('div', 'directory-state');
    box.append(state);
    var groups = el('ul', 'directory-groups');
    var devices = el('table', 'directory-devices');
    box.append(groups).append(devices);
    var pending = null;

    function setState(text) { state.textContent = text; }
    function stop() {
      if (pending) pending.abort();
      pending = null;
    }
    function showDevices(group) {
      stop();
      $(devices).empty();
      setState('Searching devices of ' + group + ' ...');
      pending = streamQuery('/cmd/server/device' + window.qn.query({ group: group, filter: '*' }),
        function (list) {
          list.forEach(function (device) {
            var row = el('tr');
            row.appendChild(el('td', 'peerstatus ' + (device.status > 0 ? 'online' : 'offline'),
                               device.status > 0 ? 'online' : 'offline'));
            row.appendChild(el('td', 'device-name', device.name));
            row.appendChild(el('td', 'device-group', device.group));
            var cell = el('td');
            var add = el('button', 'device-add', 'Add');
            add.onclick = function () {
              run('/cmd/peers/add' + window.qn.query({
                addr: 'rvcp:' + device.name + '@' + device.group, alias: device.name }),
                  'Entry added', true);
            };
            cell.appendChild(add);
            row.appendChild(cell);
            devices.appendChild(row);
          });
          setState(devices.rows.length + ' devices');
        },
        function (error) { pending = null; if (error) setState(error); });
    }
    groupsButton.onclick = function () {
      stop();
      $(groups).empty();
      $(devices).empty();
      setState('Searching groups ...');
      pending = streamQuery('/cmd/server/group' + window.qn.query({ filter: filter.value }),
        function (list) {
          list.forEach(function (group) {
            var item = el('li', 'directory-group');
            var link = el('a', null, group.name);
            link.href = '#';
            link.onclick = function () { showDevices(group.name); return false; };
            item.appendChild(link);
            groups.appendChild(item);
          });
          setState(groups.children.length + ' groups');
        },
        function (error) { pending = null; if (error) setState(error); });
    };
    box.dialog({
      title: 'Directory server',
      width: 520,
      close: function () { stop(); box.dialog('destroy').remove(); }
    });
  }

  function button(bar, id, text, action) {
    var node = el('button', null, text);
    node.id = id;
    node.onclick = action;
    bar.appendChild(node);
  }

  function start() {
    var section = document.getElementById(SECTION);
    if (!section || !window.jQuery || !$.fn.qnGrid || !$.fn.dialog) return;
    $(section).empty().addClass('autodial');
    section.appendChild(el('div', 'autodial-title', 'Autodial'));
    var bar = el('div', 'autodial-toolbar');
    section.appendChild(bar);
    button(bar, 'autodialCall', 'Call', function () {
      var peer = selectedPeer();
      if (!peer) return say('Select an entry first', true);
      run('/cmd/call/connect' + window.qn.query({ id: peer.id }), 'Calling ' +
          (peer.alias || peer.name), false);
    });
    button(bar, 'autodialHangUp', 'Hang up', function () {
      run('/cmd/call/disconnect', 'Call ended', false);
    });
    button(bar, 'autodialAdd', 'Add', function () { editDialog(null); });
    button(bar, 'autodialEdit', 'Edit', function () {
      var peer = selectedPeer();
      if (!peer) return say('Select an entry first', true);
      editDialog(peer);
    });
    button(bar, 'autodialDelete', 'Delete', function () {
      var peer = selectedPeer();
      if (!peer) return say('Select an entry first', true);
      run('/cmd/peers/delete' + window.qn.query({ id: peer.id }), 'Entry deleted', true);
    });
    button(bar, 'autodialDirectory', 'Directory', directoryDialog);
    message = $(el('div', 'autodial-message'));
    $(section).append(message);
    grid = $(el('table')).attr('id', 'autodialTable');
    $(section).append(grid);
    grid.qnGrid({
      key: 'id',
      columns: [
        { title: 'Status', cell: statusCell, className: 'status' },
        { title: 'Alias', field: 'alias', className: 'alias' },
        { title: 'Protocol', field: 'protocol' },
        { title: 'Name', field: 'name', className: 'name' },
        { title: 'Group', field: 'group' },
        { title: 'Panic', field: 'panic' }
      ],
      activate: function (peer) {
        run('/cmd/call/connect' + window.qn.query({ id: peer.id }), 'Calling ' +
            (peer.alias || peer.name), false);
      }
    });
    refresh();
    window.setInterval(refresh, REFRESH_MS);
  }

  $(start);
})(jQuery);
