/* Checks of the setup forms: single fields on change (the message goes into the field's
 * message box) and whole-form checks that a page registers with setFormValidator. The form
 * builder's onsubmit hook calls validateForm; a check that returns [1, text] asks the text
 * as a question and submits only when the user accepts. */
'use strict';

var formValidators = {};

function setFormValidator(formName, check) {
  formValidators[formName] = check;
}

function validateForm(form) {
  var check = formValidators[form.name];
  if (typeof check !== 'function') return true;
  var outcome = check(form);
  if (!outcome) return true;
  if (outcome[0] === 1) return window.confirm(outcome[1]);
  window.alert(outcome[1]);
  return false;
}

function showFieldMessage(msgBoxId, text) {
  var box = document.getElementById(msgBoxId);
  if (box) {
    box.className = 'msgbox';
    box.textContent = text ? text + ' ' : '';
  }
  return !text;
}

/* The address as a number, or null for a text that is no dotted quad. */
function ipToNumber(text) {
  var parts = String(text).trim().split('.');
  if (parts.length !== 4) return null;
  var value = 0;
  for (var i = 0; i < 4; i++) {
    if (!/^\d{1,3}$/.test(parts[i])) return null;
    var part = parseInt(parts[i], 10);
    if (part > 255) return null;
    value = value * 256 + part;
  }
  return value;
}

function isNetmask(value) {
  if (value === null || value === 0) return false;
  var inverted = 0xFFFFFFFF - value;
  return (inverted & (inverted + 1)) === 0;
}

function portProblem(text) {
  if (!/^\s*\d+\s*$/.test(text)) return 'Not a port number';
  return parseInt(text, 10) > 65535 ? 'Port above 65535' : null;
}

function ipProblem(text) {
  if (String(text).trim() === '') return null;
  return ipToNumber(text) === null ? 'Invalid IP address' : null;
}

function netmaskProblem(text) {
  if (String(text).trim() === '') return null;
  return isNetmask(ipToNumber(text)) ? null : 'Invalid subnet mask';
}

function validatePort(field, formName, msgBoxId) {
  return showFieldMessage(msgBoxId, portProblem(field.value));
}

function validateIP(field, formName, msgBoxId) {
  return showFieldMessage(msgBoxId, ipProblem(field.value));
}

function validateNetmask(field, formName, msgBoxId) {
  return showFieldMessage(msgBoxId, netmaskProblem(field.value));
}

/* One interface's settings together: a text naming the first problem, or null. Empty
 * fields are left to DHCP. */
function validateAllIPSettings(ip, mask, gateway, dns) {
  var problem = ipProblem(ip) || netmaskProblem(mask) || ipProblem(gateway) || ipProblem(dns);
  if (problem) return problem;
  var address = ipToNumber(ip), netmask = ipToNumber(mask), router = ipToNumber(gateway);
  if (address === null || netmask === null) return null;
  var network = address - (address % (0xFFFFFFFF - netmask + 1));
  var hostBits = 0xFFFFFFFF - netmask;
  if (address === network || address === network + hostBits) return 'IP address is not a host address';
  if (router !== null && router !== 0) {
    if (router - (router % (hostBits + 1)) !== network) return 'Gateway is not in the subnet';
    if (router === address) return 'Gateway equals the IP address';
  }
  return null;
}
