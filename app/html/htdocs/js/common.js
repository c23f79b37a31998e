/* Helpers shared by the page scripts. */
'use strict';

var R7 = window.R7 || {};

/* The JSON text of a data attribute, parsed; fallback when it is missing or broken. */
R7.dataJson = function (element, name, fallback) {
  var text = element.getAttribute(name);
  if (text === null) return fallback;
  try {
    return JSON.parse(text);
  } catch (e) {
    return fallback;
  }
};

/* A form field of the page by its name, created as a hidden input of form when missing. */
R7.formField = function (form, name) {
  var field = form.elements[name];
  if (!field) {
    field = document.createElement('input');
    field.type = 'hidden';
    field.name = name;
    form.appendChild(field);
  }
  return field;
};

window.R7 = R7;
