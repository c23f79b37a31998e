#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a build with AddressSanitizer
# and UndefinedBehaviorSanitizer (halting on the first error), then a normal build.
# Build directories are reused between runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh

jobs=$(nproc)
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "== sanitizer build"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQN_SANITIZE=ON -DQN_BUILD_BENCH=OFF
set +e
(cd build-asan && ctest -j "$jobs" --output-on-failure --timeout 600) >build-asan/ctest.log 2>&1
rc=$?
set -e
if [ $rc -ne 0 ]; then
  cat build-asan/ctest.log
  echo "sanitizer build: tests failed" >&2
  exit 1
fi
grep -E 'tests passed|tests failed' build-asan/ctest.log | sed 's/^/sanitizer build: /'

if command -v clang++ >/dev/null && ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  echo "== fuzz targets (clang, libFuzzer), a few seconds each"
  CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQN_BUILD_FUZZ=ON -DQN_BUILD_TESTS=OFF -DQN_BUILD_BENCH=OFF >build-fuzz.log 2>&1 || {
    tail -30 build-fuzz.log; echo "fuzz build failed" >&2; exit 1; }
  fuzz_failed=0
  for target in build-fuzz/fuzzers/*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    ( "$target" -max_total_time="${QN_FUZZ_SECONDS:-8}" -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ \
        >"$target.log" 2>&1 || { echo "fuzz target failed: $target"; tail -40 "$target.log"; exit 1; } ) &
  done
  for job in $(jobs -p); do wait "$job" || fuzz_failed=1; done
  [ $fuzz_failed -eq 0 ] || exit 1
  echo "fuzz targets: no failure"
fi

echo "== normal build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd build
ctest -j "$jobs" --output-on-failure --timeout 600
