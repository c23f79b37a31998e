/* The audio page: the gain selects are meaningful only for some input modes, so they
 * are dimmed while the input they belong to does not use them. */
'use strict';

$(function () {
  var LINE = '0';
  function follow(modeName, gainNames, forLine) {
    var mode = $('select[name="' + modeName + '"]');
    function update() {
      var line = mode.val() === LINE;
      gainNames.forEach(function (name) {
        $('select[name="' + name + '"]').css('opacity', line === forLine ? 1 : 0.5);
      });
    }
    mode.on('change', update);
    update();
  }
  follow('INLEVELL', ['LINEINGAINL'], true);
  follow('INLEVELR', ['LINEINGAINR'], true);
  follow('INLEVELL', ['MICINGAINL'], false);
});
