#!/usr/bin/env bash
# Copies the client-side libraries that the web pages load from Debian's libjs packages
# (scripts/setup.sh installs them) into a web content folder, under the names the pages
# use: jQuery, jQuery UI with its base theme, and flot (Debian's flot script carries its
# plugins, so the time plugin's own file is empty there). A library that is not installed
# is left out with a warning: the pages then show their fallback texts.
# Usage: scripts/web-vendor.sh <htdocs folder>
set -euo pipefail
out=${1:?usage: web-vendor.sh <htdocs folder>}
lib=${ORVANE_JS_DIR:-/usr/share/javascript}
mkdir -p "$out/js" "$out/css/images"
copy() {  # source below $lib, target below $out
  if [ -f "$lib/$1" ]; then
    cp "$lib/$1" "$out/$2"
  else
    echo "web-vendor: $lib/$1 is missing (libjs packages not installed?)" >&2
  fi
}
copy jquery/jquery.min.js js/jquery.min.js
copy jquery-ui/jquery-ui.min.js js/jquery-ui.min.js
copy jquery-flot/jquery.flot.min.js js/jquery.flot.min.js
copy jquery-flot/jquery.flot.time.min.js js/jquery.flot.time.min.js
copy jquery-ui/themes/base/jquery-ui.min.css css/jquery-ui.css
if [ -d "$lib/jquery-ui/themes/base/images" ]; then
  cp "$lib"/jquery-ui/themes/base/images/*.png "$out/css/images/"
fi
