#!/usr/bin/env bash
# Gives a unit root what the web process needs at start: the unit's flash as
# scripts/unit-layout.sh lays it out (the device /dev/sda with its partitions, the mount
# table, the boot loader's files, the version file), the mount point of the alternate
# bank and the web directory /flash/dovuvez/current/html with the static web content
# (app/html/htdocs) in its htdocs folder. Leaves what exists, except that the web
# content is brought up to date.
# The run command and the tests' web unit both prepare their roots with it.
# Usage: scripts/prepare-web-root.sh <unit root>
set -euo pipefail
root=${1:?usage: prepare-web-root.sh <unit root>}
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/unit-layout.sh" "$root"
mkdir -p "$root"/{flash/alt,flash/dovuvez/current/html/htdocs}
cp -R "$top/app/html/htdocs/." "$root/flash/dovuvez/current/html/htdocs/"
bash "$top/scripts/web-vendor.sh" "$root/flash/dovuvez/current/html/htdocs"
