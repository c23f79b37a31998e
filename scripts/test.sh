#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a build with AddressSanitizer
# and UndefinedBehaviorSanitizer (halting on the first error), then a normal build.
# Build directories are reused between runs. The soaks (label soak) are left out: they
# run by hand, `ctest -L soak` in either build directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
python3 scripts/check-boundaries.py
python3 scripts/check-map.py
bash scripts/check-format.sh

jobs=$(nproc)
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "== sanitizer build"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQN_SANITIZE=ON -DQN_BUILD_BENCH=OFF
set +e
(cd build-asan && ctest -j "$jobs" -LE soak --output-on-failure --timeout 600) >build-asan/ctest.log 2>&1
rc=$?
set -e
if [ $rc -ne 0 ]; then
  cat build-asan/ctest.log
  python3 scripts/failed-tests.py build-asan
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

echo "== normal build (under strace: the suite must never reboot, set the clock, mount or change the network)"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd build
# The calls that could change the machine, and those that tell which tasks run in a
# private mount or network namespace (see scripts/check-syscalls.py).
traced=reboot,iopl,ioperm,settimeofday,clock_settime,clock_adjtime,adjtimex,sethostname
traced=$traced,swapon,swapoff,kexec_load,kexec_file_load,init_module,finit_module,delete_module
traced=$traced,mount,umount2,fsmount,move_mount,mount_setattr,open_tree,pivot_root,chroot,ioctl
traced=$traced,clone,clone3,fork,vfork,unshare,setns
if strace -f -qq -o /dev/null true 2>/dev/null; then
  # With a seccomp filter the tracer stops a task only at the calls it records, not at
  # every call, so the two-unit scenarios keep their timing (punch steps, repeats).
  seccomp=
  if strace -f -qq --seccomp-bpf -o /dev/null true 2>/dev/null; then seccomp=--seccomp-bpf; fi
  rm -f syscalls.log
  set +e
  strace -f -qq $seccomp --pidns-translation -e trace=$traced -e signal=none -o syscalls.log \
    ctest -j "$jobs" -LE soak --output-on-failure --timeout 600
  rc=$?
  set -e
  python3 "$top/scripts/check-syscalls.py" syscalls.log || exit 1
  [ $rc -eq 0 ] || python3 "$top/scripts/failed-tests.py" .
  exit $rc
fi
set +e
ctest -j "$jobs" -LE soak --output-on-failure --timeout 600
rc=$?
set -e
[ $rc -eq 0 ] || python3 "$top/scripts/failed-tests.py" .
exit $rc
