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
  # ntpdig: a query-only NTP client (no daemon, sets no clock unless told to) that the
  # tests ask beside the unit's own querier, against a stand-in server.
  ntpsec-ntpdig
  # Captures of the test network between units and the stand-ins of the outside processes.
  tshark tcpdump socat
  # node's JSON.parse reads the JSON the web process writes, as the page scripts do; npm
  # installs the browser driver of the page tests (tests/web, from its lock file).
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
)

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

# playwright-core for the page tests, as its lock file pins it, in tests/web/node_modules.
node_tools() {
  local web
  web="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
  [ -d "$web/node_modules/playwright-core" ] && return 0
  command -v npm >/dev/null || { echo "setup: no npm; the page tests skip" >&2; return 0; }
  (cd "$web" && npm ci --no-audit --no-fund >/tmp/orvane-npm.log 2>&1) ||
    echo "setup: could not install playwright-core (see /tmp/orvane-npm.log); the page tests skip" >&2
}

fetch_tool ifupdown sbin/ifquery
fetch_tool nginx usr/sbin/nginx
mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -eq 0 ]; then
  node_tools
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
node_tools
