#!/usr/bin/env bash
# Sets up, builds and runs the unit on the simulated board, with its unit root in
# ./unit-root (or $ORVANE_ROOT). Builds only the programs it starts, checks that each
# one runs and listens before it says so, keeps the previous run's logs as *.out.1, and
# on Ctrl-C stops the unit through the hub's own shutdown and waits for every program.
# QN_BUILD_DIR chooses another build directory than ./build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The programs of the unit, each with the port it listens on (protocol and number).
programs=(core)
declare -A listens=([core]="udp 7999")

bash scripts/setup.sh
build_dir=${QN_BUILD_DIR:-build}
echo "building: ${programs[*]} (in $build_dir)"
QN_BUILD_TARGETS="${programs[*]}" bash scripts/build.sh "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo

export ORVANE_BOARD=sim
export ORVANE_ROOT="${ORVANE_ROOT:-$top/unit-root}"
mkdir -p "$ORVANE_ROOT"/{tmp,var/log,flash/conf,flash/dovuvez,etc,dev}
version_file="$ORVANE_ROOT/flash/dovuvez/version.txt"
if [ ! -f "$version_file" ]; then
  # A local build installs as if from a partition update of today.
  build_id=$(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo local)
  printf 'SoftwareUpdateArchive V1\nOrvane\ndev-%s\n%s\npartition\n' "$build_id" "$(date +%Y-%m-%d)" >"$version_file"
fi
echo "unit root: $ORVANE_ROOT (simulated board)"

pids=()
started=()

# True once the process holds a listening socket on the port.
is_listening() {  # pid, "udp|tcp port"
  local protocol port
  read -r protocol port <<<"$2"
  ss -H -n -l -p "--$protocol" "sport = :$port" 2>/dev/null | grep -q "pid=$1,"
}

# Sends each started program SIGTERM (the hub shuts down as on a client's request) and
# waits for all of them.
stop_unit() {
  trap - INT TERM
  local i status
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for i in "${!pids[@]}"; do
    status=0
    wait "${pids[$i]}" 2>/dev/null || status=$?
    echo "stopped: ${started[$i]} (exit status $status)"
  done
}

fail_start() {  # program, its pid, its log file
  kill -TERM "$2" 2>/dev/null && wait "$2" 2>/dev/null || true
  echo "$1 did not start; the last lines of $3:" >&2
  tail -n 15 "$3" >&2
  stop_unit
  exit 1
}

for program in "${programs[@]}"; do
  log="$ORVANE_ROOT/var/log/$program.out"
  [ -s "$log" ] && mv -f "$log" "$log.1"
  "$build_dir/bin/$program" >"$log" 2>&1 &
  pid=$!
  deadline=$((SECONDS + 10))
  until is_listening "$pid" "${listens[$program]}"; do
    kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ] || fail_start "$program" "$pid" "$log"
    sleep 0.1
  done
  pids+=("$pid")
  started+=("$program")
  echo "started: $program (pid $pid, ${listens[$program]} on every interface, log in var/log/$program.out)"
done

trap 'echo; echo "stopping the unit"; stop_unit; exit 0' INT TERM
echo "Press Ctrl-C to stop the unit."
set +e
wait -n "${pids[@]}"
status=$?
echo "a program of the unit ended by itself (exit status $status)"
stop_unit
exit "$status"
