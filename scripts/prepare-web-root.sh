#!/usr/bin/env bash
# Gives a unit root what the web process needs at start: the unit's flash as
# scripts/unit-layout.sh lays it out (the device /dev/sda with its partitions, the mount
# table, the boot loader's files, the version file), the mount point of the alternate
# bank and the web directory /flash/dovuvez/current/html with the static web content
# (app/html/htdocs, with the client libraries of scripts/web-vendor.sh) in its
# htdocs folder, and the menu's documents that a build made (the doc folder of the
# build's share/html/htdocs, when given). Leaves what exists, except that the web
# content is brought up to date.
# The run command and the tests' web unit both prepare their roots with it.
# Usage: scripts/prepare-web-root.sh <unit root> [built htdocs folder]
set -euo pipefail
root=${1:?usage: prepare-web-root.sh <unit root> [built htdocs folder]}
built=${2:-}
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/unit-layout.sh" "$root"
mkdir -p "$root"/{flash/alt,flash/dovuvez/current/html/htdocs}
cp -R "$top/app/html/htdocs/." "$root/flash/dovuvez/current/html/htdocs/"
bash "$top/scripts/web-vendor.sh" "$root/flash/dovuvez/current/html/htdocs"
if [ -n "$built" ] && [ -d "$built/doc" ]; then
  cp -R "$built/doc" "$root/flash/dovuvez/current/html/htdocs/"
fi
