#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the unit need.
# Does nothing slow when all of them are there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  zlib1g-dev libpng-dev libminizip-dev libasound2-dev libcrypt-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev jq
  # pixman: the reference fill and blit of the graphics benchmark.
  libpixman-1-dev
  # The free bitmap fonts the panel's fonts are generated from, and the converter of their
  # PCF files; netpbm writes the BMP files the bitmap tests read.
  xfonts-base xfonts-75dpi xfonts-100dpi pcf2bdf netpbm
  # Fixture makers of the picture readers' tests: ImageMagick, and Pillow with numpy.
  imagemagick python3-pil python3-numpy
  python3 libmath-random-isaac-perl curl libxml2-utils pngcheck unzip zip tar gzip strace psmisc procps iproute2 util-linux bubblewrap
  chromium wrk apache2-utils openssl passwd
  # The web pages' client libraries, copied into the web content under the names the pages load.
  libjs-jquery libjs-jquery-ui
  # ntpdig: a query-only NTP client (no daemon, sets no clock unless told to) that the
  # tests ask beside the unit's own querier, against a stand-in server.
  ntpsec-ntpdig
  # Captures of the test network between units and the stand-ins of the outside processes.
  tshark tcpdump socat
  # node's JSON.parse reads the JSON the web process writes, as the page scripts do; node's
  # test runner runs the browser tests, with playwright-core from the npm registry (npm
  # below).
  nodejs
  # The client-side libraries of the web pages, copied into the web content by the build.
  libjs-jquery libjs-jquery-ui libjs-jquery-flot
  # amixer, aplay and arecord, and sox to make and measure their tones, against the tests'
  # sound card (tests/peers/alsacard); the machine needs no sound driver for them.
  alsa-utils sox
  # sfdisk lays out the simulated board's flash device image.
  fdisk
  # The shell's console tests run it on a terminal of their own; pidstat measures its idle CPU.
  tmux sysstat
  # groff's PDF output makes the web menu's two documents at build time, with their fonts
  # embedded from ghostscript's font resources (the URW base fonts); pdftoppm turns them
  # into pictures for the tests, pdffonts and pdftotext read them.
  groff poppler-utils libgs10-common
)

# Debian's npm only where no npm exists: a node that brings its own npm conflicts with
# the package.
command -v npm >/dev/null || packages+=(npm)

# Programs of Debian packages unpacked into a folder of the build tree rather than
# installed: ifquery from ifupdown (the package would enable a networking service on this
# machine; tests read the interfaces files the unit writes with it and skip those checks
# without it) and nginx (installing the package starts a web server on port 80, the
# unit's web port; the HTTP benchmarks run the unpacked binary with their own
# configuration). A failed fetch is remembered and tried again only once the package
# lists have changed (after an apt-get update), not at every start.
fetch_tool() {  # package, path of the program inside the package
  local top tools failed
  top=$(cd "$(dirname "$0")/.." && pwd)
  tools="${ORVANE_TOOLS_DIR:-$top/build/tools}"
  failed="$tools/$1.failed"
  [ -x "$tools/$1/$2" ] && return 0
  if [ -e "$failed" ] && ! [ /var/lib/apt/lists -nt "$failed" ]; then
    return 0
  fi
  mkdir -p "$tools"
  if (cd "$tools" && rm -f "$1"_*.deb && apt-get download "$1" >/dev/null 2>&1 &&
      dpkg-deb -x "$1"_*.deb "$1" && rm -f "$1"_*.deb); then
    rm -f "$failed"
  else
    touch "$failed"
    echo "setup: could not fetch $1; what needs ${2##*/} will be skipped" >&2
  fi
}

# The packages of the list that are not installed, from one query for the whole list
# (a package dpkg has never heard of is missing too).
missing_packages() {
  local -A installed=()
  local name status p
  while IFS=' ' read -r name status; do
    [ "$status" = "install ok installed" ] && installed[$name]=1 installed[${name%%:*}]=1
  done < <(dpkg-query -W -f='${binary:Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
  for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || echo "$p"
  done
}

# playwright-core, the browser driver of the web tests, from the npm registry into the
# build tree's tools folder, as tests/support/browser/package-lock.json pins it (npm ci).
# It downloads no browser: the tests launch Debian's chromium. Tried again only when the
# lock file changed; a failure leaves the browser tests skipped.
fetch_playwright() {
  local top tools lock
  top=$(cd "$(dirname "$0")/.." && pwd)
  tools="${ORVANE_TOOLS_DIR:-$top/build/tools}/playwright"
  lock="$top/tests/support/browser/package-lock.json"
  command -v npm >/dev/null || return 0
  if [ -f "$tools/node_modules/playwright-core/package.json" ] && cmp -s "$lock" "$tools/package-lock.json"; then
    return 0
  fi
  if [ -e "$tools.failed" ] && cmp -s "$lock" "$tools.failed"; then
    return 0
  fi
  mkdir -p "$tools"
  cp "$top/tests/support/browser/package.json" "$lock" "$tools/"
  if (cd "$tools" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit \
        --no-fund --loglevel=error >/dev/null 2>&1); then
    rm -f "$tools.failed"
  else
    cp "$lock" "$tools.failed"
    echo "setup: could not install playwright-core; the browser tests will be skipped" >&2
  fi
}

fetch_tool ifupdown sbin/ifquery
fetch_tool nginx usr/sbin/nginx
mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -eq 0 ]; then
  fetch_playwright
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# tshark asks whether plain users may capture: no.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq || { echo "setup: apt-get update failed" >&2; exit 1; }
if ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/orvane-setup.log 2>&1; then
  echo "setup: could not install the packages: ${missing[*]} (see /tmp/orvane-setup.log)" >&2
  tail -5 /tmp/orvane-setup.log >&2
  exit 1
fi
fetch_playwright
