#!/usr/bin/env bash
# Gives a unit root the simulated flash that the web process examines at start: the
# device /dev/sda with its partitions 1, 2, 5 and 6 as image files (6, the alternate
# bank, large enough to take a partition image), the mount table with sda1 on /flash/boot,
# sda2 on /flash/conf and sda5 on /flash/dovuvez, the boot loader's files with a current
# configuration, and the web directory /flash/dovuvez/current/html. Leaves what exists.
# The run command and the tests' web unit both prepare their roots with it.
# Usage: scripts/prepare-web-root.sh <unit root>
set -euo pipefail
root=${1:?usage: prepare-web-root.sh <unit root>}
mkdir -p "$root"/{dev,etc,flash/boot,flash/conf,flash/alt,flash/dovuvez/current/html/htdocs}
[ -e "$root/dev/sda" ] || : >"$root/dev/sda"
for p in 1 2 5; do [ -e "$root/dev/sda$p" ] || : >"$root/dev/sda$p"; done
# Sparse: 64 MiB of address space, no disk blocks until written.
[ -e "$root/dev/sda6" ] || truncate -s 64M "$root/dev/sda6"
if [ ! -s "$root/etc/mtab" ]; then
  printf '%s\n' "/dev/sda1 /flash/boot ext3 ro 0 0" "/dev/sda2 /flash/conf ext3 rw 0 0" \
    "/dev/sda5 /flash/dovuvez ext3 ro 0 0" >"$root/etc/mtab"
fi
[ -e "$root/flash/boot/grub5.conf" ] || printf 'boot bank on 5\n' >"$root/flash/boot/grub5.conf"
[ -e "$root/flash/boot/grub6.conf" ] || printf 'boot bank on 6\n' >"$root/flash/boot/grub6.conf"
[ -e "$root/flash/boot/grub.conf" ] || cp "$root/flash/boot/grub5.conf" "$root/flash/boot/grub.conf"
[ -e "$root/flash/boot/grub.version" ] || printf '2\n' >"$root/flash/boot/grub.version"
