// The audio meters below the status page: four horizontal bars (output left and right,
// input left and right) drawn into an element. Until the meter stream feeds them the
// bars stay empty.
//
// meters_init(divId) draws the meters into the element and returns an object whose
// set(levels) takes four levels in tenths of dB (0 is full scale).
var R7METER_SEGMENTS = 40;
var R7METER_FLOOR = -600;  // tenths of dB shown at the left end

function meters_init(divId) {
  var div = document.getElementById(divId);
  if (!div) return null;
  var names = ['Out L', 'Out R', 'In L', 'In R'];
  var html = "<table class='meters'><tbody>";
  for (var m = 0; m < names.length; ++m) {
    html += "<tr><td class='meter_col_width' style='white-space: nowrap;'>" + names[m] + "</td><td>" +
        "<table class='hmeter'><tbody><tr>";
    for (var s = 0; s < R7METER_SEGMENTS; ++s) {
      html += "<td class='hmeter_segment' id='" + divId + "_m" + m + "_" + s + "'></td>";
    }
    html += "</tr></tbody></table></td></tr>";
  }
  html += "</tbody></table>";
  div.innerHTML = html;

  function colour(segment) {
    if (segment >= R7METER_SEGMENTS - 3) return '#FF0000';
    if (segment >= R7METER_SEGMENTS - 8) return '#FFC000';
    return '#00C000';
  }

  return {
    set: function (levels) {
      for (var m = 0; m < names.length; ++m) {
        var level = levels && m < levels.length ? levels[m] : R7METER_FLOOR;
        var lit = Math.round((level - R7METER_FLOOR) * R7METER_SEGMENTS / -R7METER_FLOOR);
        for (var s = 0; s < R7METER_SEGMENTS; ++s) {
          var cell = document.getElementById(divId + '_m' + m + '_' + s);
          if (cell) cell.style.backgroundColor = s < lit ? colour(s) : '#000000';
        }
      }
    }
  };
}
