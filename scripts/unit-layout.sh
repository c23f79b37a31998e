#!/usr/bin/env bash
# Lays out a unit root on the simulated board as the unit's flash holds it, and installs
# built programs into it. The run command and the test harness both use this script.
#
#   unit-layout.sh ROOT [PROGRAM-DIR PROGRAM...]
#
# A root without a flash device gets one: the 64 MiB image /dev/sda with partitions 1
# (boot) and 2 (configuration), an extended partition 3 and the logical partitions 5 and
# 6 (the two software banks), laid out by sfdisk; each partition's image file cut from it;
# the mount table with sda1 on /flash/boot, sda2 on /flash/conf (read-write) and sda5 on
# /flash/dovuvez; the boot files, and the running bank's version file. A root that has
# its device keeps everything it has.
#
# Each named program is copied from PROGRAM-DIR into /flash/dovuvez/current/bin, where
# the unit runs its programs from: copies, not links, so that a program's executable is
# the installed file.
set -euo pipefail

root=${1:?unit root}
shift
device="$root/dev/sda"
mkdir -p "$root"/{tmp,var/log,etc,dev,flash/boot,flash/conf,flash/dovuvez/current/bin}

if [ ! -e "$device" ]; then
  truncate -s 64M "$device.new"
  # Fixed identifier, so that two fresh roots hold the same table.
  sfdisk --quiet --no-reread --no-tell-kernel "$device.new" <<'TABLE' >/dev/null
label: dos
label-id: 0x4f52564e
,8MiB,L
,8MiB,L
,,E
,24MiB,L
,,L
TABLE
  sfdisk --json "$device.new" |
    jq -r '.partitiontable.partitions[] | "\(.node) \(.start) \(.size)"' |
    while read -r node start size; do
      number=${node##*new}
      dd if="$device.new" of="$device$number" bs=512 skip="$start" count="$size" conv=sparse status=none
    done
  mv "$device.new" "$device"
  printf '%s\n' "/dev/sda1 /flash/boot ext3 ro 0 0" "/dev/sda2 /flash/conf ext3 rw 0 0" \
    "/dev/sda5 /flash/dovuvez ext3 ro 0 0" >"$root/etc/mtab"
  # The boot manager's files: one configuration per bank, the active one (bank on sda5),
  # and the number of the configuration's version.
  printf 'default 0\ntimeout 0\ntitle Orvane\nroot (hd0,4)\nkernel /bzImage root=/dev/sda5 ro\n' \
    >"$root/flash/boot/grub5.conf"
  printf 'default 0\ntimeout 0\ntitle Orvane\nroot (hd0,5)\nkernel /bzImage root=/dev/sda6 ro\n' \
    >"$root/flash/boot/grub6.conf"
  cp "$root/flash/boot/grub5.conf" "$root/flash/boot/grub.conf"
  echo 1 >"$root/flash/boot/grub.version"
fi

version_file="$root/flash/dovuvez/version.txt"
if [ ! -f "$version_file" ]; then
  # A local build installs as if from a partition update of today.
  top=$(cd "$(dirname "$0")/.." && pwd)
  build_id=$(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo local)
  printf 'SoftwareUpdateArchive V1\nOrvane\ndev-%s\n%s\npartition\n' "$build_id" \
    "$(date +%Y-%m-%d)" >"$version_file"
fi

if [ $# -gt 0 ]; then
  program_dir=$1
  shift
  for program in "$@"; do
    # Through a new name and a rename: a running program's file stays as it is.
    cp "$program_dir/$program" "$root/flash/dovuvez/current/bin/.$program.new"
    mv -f "$root/flash/dovuvez/current/bin/.$program.new" "$root/flash/dovuvez/current/bin/$program"
  done
fi
