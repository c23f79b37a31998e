#!/usr/bin/env bash
# Configures and builds one build directory: scripts/build.sh <dir> [cmake options...]
# QN_BUILD_TARGETS (blank-separated) builds only those targets instead of everything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
fi
targets=()
for target in ${QN_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
