// The English texts of the autodial table (the page loads them under the grid library's
// language file name).
(function ($) {
  'use strict';
  $.qnGrid = $.qnGrid || {};
  $.qnGrid.texts = {
    empty: 'No entries',
    loading: 'Loading...',
    online: 'Online',
    offline: 'Offline',
    unknown: 'Unknown'
  };
})(jQuery);
