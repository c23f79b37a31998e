/* The codec selector of the codec page. It is built from the division #jquerySectCodec,
 * whose data attributes carry the codec state ({name, value} of each coding variable), the
 * name of the profile field and the codec descriptions, and from the bit rates of
 * /json/bitrates. It shows the codecs with their properties and usage, the bit-rate range
 * of the chosen codec and the decoder buffers, and keeps the form fields that the form
 * processing reads (the profile, sENCMODE, sMINBR, sMAXBR, sMINDECBUF, sMAXDECBUF) in step
 * with what is chosen: choosing a profile submits that profile, changing any coding value
 * makes the setting a custom one ("User Setting"). */
'use strict';

$(function () {
  var section = document.getElementById('jquerySectCodec');
  if (!section) return;
  var form = section.closest('form');
  var state = {
    mode: R7.dataJson(section, 'data-selected-mode', {name: 'TXMODE', value: 0}),
    minbr: R7.dataJson(section, 'data-selected-minbr', {name: 'sMINBR', value: 0}),
    maxbr: R7.dataJson(section, 'data-selected-maxbr', {name: 'sMAXBR', value: 0}),
    minbuf: R7.dataJson(section, 'data-selected-minbuf', {name: 'sMINDECBUF', value: 0}),
    maxbuf: R7.dataJson(section, 'data-selected-maxbuf', {name: 'sMAXDECBUF', value: 0}),
    codec: R7.dataJson(section, 'data-selected-codec', {name: 'sENCMODE', value: 0})
  };
  var codecs = R7.dataJson(section, 'data-codecs', []);
  var profile = form.elements[section.getAttribute('data-name-profile')];
  var bitrates = null;

  var fields = {};
  ['codec', 'minbr', 'maxbr', 'minbuf', 'maxbuf'].forEach(function (key) {
    fields[key] = R7.formField(form, state[key].name);
    fields[key].value = state[key].value;
  });

  function channelGroup() {
    return Number(state.mode.value) === 1 ? 'mono' : 'stereo';
  }
  function ratesOf(mode) {
    var group = bitrates && bitrates[channelGroup()];
    var entry = group && group[String(mode)];
    return entry ? entry.bitrates : [];
  }

  section.innerHTML = '';
  var list = $('<div class="codec-list"></div>').appendTo(section);
  var details = $('<div class="codec-details"></div>').appendTo(section);
  var props = $('<p class="codec-props"></p>').appendTo(details);
  var usage = $('<p class="codec-usage"></p>').appendTo(details);
  var rateRow = $('<div class="codec-rates">Bit rate (kbit/s): </div>').appendTo(details);
  var minRate = $('<select class="codec-minbr"></select>').appendTo(rateRow);
  rateRow.append(' to ');
  var maxRate = $('<select class="codec-maxbr"></select>').appendTo(rateRow);
  var bufferRow = $('<div class="codec-buffers">Decoder buffer (ms): </div>').appendTo(details);
  var minBuffer = $('<input type="text" size="6" class="codec-minbuf">').appendTo(bufferRow);
  bufferRow.append(' to ');
  var maxBuffer = $('<input type="text" size="6" class="codec-maxbuf">').appendTo(bufferRow);

  codecs.forEach(function (codec) {
    $('<button type="button" class="codec-choice"></button>')
      .text(codec.name)
      .attr('data-mode', codec.value)
      .attr('title', codec.props)
      .appendTo(list)
      .on('click', function () { chooseCodec(codec.value, true); });
  });
  if ($.fn.tooltip) list.find('.codec-choice').tooltip();

  function fillRates(select, rates, current) {
    select.empty();
    rates.forEach(function (rate) {
      $('<option></option>').attr('value', rate).text(rate).appendTo(select);
    });
    if (rates.indexOf(Number(current)) >= 0) select.val(String(current));
  }

  function showCodec() {
    var mode = Number(fields.codec.value);
    list.find('.codec-choice').each(function () {
      $(this).toggleClass('codec-selected', Number($(this).attr('data-mode')) === mode);
    });
    var codec = codecs.filter(function (c) { return c.value === mode; })[0];
    props.text(codec ? codec.props : '');
    usage.text(codec ? codec.usage : '');
    var rates = ratesOf(mode);
    fillRates(minRate, rates, fields.minbr.value);
    fillRates(maxRate, rates, fields.maxbr.value);
    minBuffer.val(fields.minbuf.value);
    maxBuffer.val(fields.maxbuf.value);
  }

  function makeCustom() {
    if (profile) profile.value = '0';
  }

  function chooseCodec(mode, custom) {
    fields.codec.value = mode;
    var rates = ratesOf(mode);
    if (rates.length > 0) {
      if (rates.indexOf(Number(fields.minbr.value)) < 0) fields.minbr.value = rates[0];
      if (rates.indexOf(Number(fields.maxbr.value)) < 0) fields.maxbr.value = rates[rates.length - 1];
    }
    if (custom) makeCustom();
    showCodec();
  }

  minRate.on('change', function () { fields.minbr.value = minRate.val(); makeCustom(); });
  maxRate.on('change', function () { fields.maxbr.value = maxRate.val(); makeCustom(); });
  minBuffer.on('change', function () { fields.minbuf.value = minBuffer.val(); makeCustom(); });
  maxBuffer.on('change', function () { fields.maxbuf.value = maxBuffer.val(); makeCustom(); });

  $.getJSON('/json/bitrates')
    .done(function (data) { bitrates = data; })
    .always(showCodec);
  showCodec();
});
