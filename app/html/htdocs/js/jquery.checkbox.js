// Check boxes drawn as switches: $(input).qnCheckbox() wraps each check box in a label
// that shows its state; the input keeps its value and its change events. A small jQuery
// plugin of this project, loaded under the check-box library's file name.
(function ($) {
  'use strict';
  $.fn.qnCheckbox = function () {
    return this.each(function () {
      var input = $(this);
      if (input.parent().hasClass('qncheckbox')) return;
      var wrapper = $('<label>').addClass('qncheckbox');
      input.wrap(wrapper);
      var knob = $('<span>').addClass('qncheckbox-knob');
      input.after(knob);
      function update() { input.parent().toggleClass('checked', input.prop('checked')); }
      input.on('change', update);
      update();
    });
  };
})(jQuery);
