#!/usr/bin/env bash
# Gives a unit root what the web process needs at start: the unit's flash as
# scripts/unit-layout.sh lays it out (the device /dev/sda with its partitions, the mount
# table, the boot loader's files, the version file), the mount point of the alternate
# bank and the web directory /flash/dovuvez/current/html. Leaves what exists.
# The run command and the tests' web unit both prepare their roots with it.
# Usage: scripts/prepare-web-root.sh <unit root>
set -euo pipefail
root=${1:?usage: prepare-web-root.sh <unit root>}
bash "$(dirname "$0")/unit-layout.sh" "$root"
mkdir -p "$root"/{flash/alt,flash/dovuvez/current/html/htdocs}
