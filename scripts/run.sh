#!/usr/bin/env bash
# Sets up, builds and runs the unit on the simulated board, with its unit root in
# ./unit-root. Prints what it started and where.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

export ORVANE_BOARD=sim
export ORVANE_ROOT="$top/unit-root"
mkdir -p "$ORVANE_ROOT"/{tmp,var/log,flash/conf,flash/dovuvez,etc,dev}
version_file="$ORVANE_ROOT/flash/dovuvez/version.txt"
if [ ! -f "$version_file" ]; then
  # A local build installs as if from a partition update of today.
  build_id=$(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo local)
  printf 'SoftwareUpdateArchive V1\nOrvane\ndev-%s\n%s\npartition\n' "$build_id" "$(date +%Y-%m-%d)" >"$version_file"
fi
echo "unit root: $ORVANE_ROOT (simulated board)"

started=()
for program in core storage telephony; do
  if [ -x "build/bin/$program" ]; then
    "build/bin/$program" >"$ORVANE_ROOT/var/log/$program.out" 2>&1 &
    started+=("$program (pid $!, core link on UDP port 7999, log in var/log/$program.out)")
  fi
done

if [ ${#started[@]} -eq 0 ]; then
  echo "Built everything; no program of the unit exists yet, so nothing was started."
  exit 0
fi
printf 'started: %s\n' "${started[@]}"
echo "Press Ctrl-C to stop the unit."
trap 'kill $(jobs -p) 2>/dev/null; wait' INT TERM
wait
