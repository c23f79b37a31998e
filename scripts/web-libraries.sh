#!/usr/bin/env bash
# Copies the web pages' client libraries from Debian's packages (libjs-jquery,
# libjs-jquery-ui) into a web content folder under the names the pages load:
# js/jquery.min.js, js/jquery-ui.codec.min.js and css/jquery-ui.css with the base theme's
# images. A library that is not installed is left out (its page falls back to its text).
# Usage: scripts/web-libraries.sh <htdocs folder>
set -euo pipefail
htdocs=${1:?usage: web-libraries.sh <htdocs folder>}
js=/usr/share/javascript
mkdir -p "$htdocs/js" "$htdocs/css"
[ -f "$js/jquery/jquery.min.js" ] && cp "$js/jquery/jquery.min.js" "$htdocs/js/jquery.min.js"
if [ -f "$js/jquery-ui/jquery-ui.min.js" ]; then
  cp "$js/jquery-ui/jquery-ui.min.js" "$htdocs/js/jquery-ui.codec.min.js"
  cp "$js/jquery-ui/themes/base/jquery-ui.min.css" "$htdocs/css/jquery-ui.css"
  mkdir -p "$htdocs/css/images"
  cp "$js/jquery-ui/themes/base/images/"*.png "$htdocs/css/images/"
fi
exit 0
