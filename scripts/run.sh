#!/usr/bin/env bash
# Sets up, builds and runs the unit on the simulated board, with its unit root in
# ./unit-root (or $ORVANE_ROOT), laid out as the unit's flash (scripts/unit-layout.sh)
# with the programs installed in flash/dovuvez/current/bin and started from there.
# Builds only the programs it starts, checks that each one runs and listens before it
# says so, keeps the previous run's logs as *.out.1, and
# on Ctrl-C stops the unit through the hub's own shutdown and waits for every program.
# Each program runs in a session of its own, so that a terminal's Ctrl-C reaches this
# script only. The stand-ins of the processes outside the system that a unit has (the
# audio-routing daemon and the network keeper, from tests/peers/standins) start with the
# unit and stop with it.
# QN_BUILD_DIR chooses another build directory than ./build; QN_RUN_BUILT=1 takes the
# programs as that directory holds them, without setting up or building (the tests' runs);
# QN_RUN_STANDINS=0 starts the unit without the stand-ins.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The programs of the unit in their start order, each with what shows it is up: the port
# it listens on ("listen udp|tcp PORT") or a line of its log ("log TEXT").
# The log collector comes first, so that every later program's lines reach it; the
# call-control log server next, before the call engine that writes to it.
programs=(logger tracestore core storage ui html hardware telephony)
# The stand-ins, each started before the program named: the routing daemon's before
# hardware links to it, the network keeper's once the hub runs (it attaches to it).
standins=()
[ "${QN_RUN_STANDINS:-1}" = 0 ] || standins=(tessline netkeeper)
declare -A standin_before=([tessline]=core [netkeeper]=storage)
declare -A ready_when=(
  [logger]="listen udp 7997"
  [tracestore]="listen udp 9111"
  [core]="listen udp 7999"
  [storage]="log Connected to server"
  [ui]="log Connected to server"
  [html]="log Started up."
  [hardware]="log Connected to server"
  [telephony]="log Connected to server"
  [tessline]="log tessline: ready"
  [netkeeper]="log netkeeper: ready"
)
declare -A describe=(
  [logger]="log collector: lines on UDP 127.0.0.1:7997, served on TCP port 7996"
  [tracestore]="call-control log server on UDP 127.0.0.1:9111, in the foreground"
  [core]="core link on UDP port 7999 of every interface"
  [storage]="settings in flash/conf/dovuvez.conf"
  [ui]="front-panel user interface on the simulated panel"
  [html]="web interface, pages from flash/dovuvez/current/html"
  [hardware]="parallel-port GPIO and CPU watch on the simulated board"
  [telephony]="call engine, debug lines to UDP 127.0.0.1:9111"
  [tessline]="stand-in of the audio-routing daemon on TCP port 93, a test peer"
  [netkeeper]="stand-in of the network keeper, reports the interface NETDEVICE, a test peer"
)

# The words each program starts with: the collector in server mode, the call-control log
# server with none (quiet, in the foreground), every other program logging to the collector.
# The stand-ins take no commands (control port 0) and report the machine's interface of
# its default route (the loopback interface without one).
netdevice=$(ip -o route show default 2>/dev/null | awk '{ for (i = 1; i < NF; i++) if ($i == "dev") { print $(i + 1); exit } }')
netdevice=${netdevice:-lo}
declare -A arguments=(
  [logger]="server"
  [tracestore]=""
  [tessline]="--control 0"
  [netkeeper]="--control 0 --device $netdevice"
)
describe[netkeeper]=${describe[netkeeper]/NETDEVICE/$netdevice}
default_arguments="-logudp 127.0.0.1"

# Run once before the table and ending by themselves: the boot picture tool (with the boot
# picture the build makes) and the simulated board's panel tool, which shows the panel.
tools=(panelpic simpanel)
# Installed with the table's programs but never started here: the hub starts its copy of
# the updater for an update; the diagnostic shell, the log viewer (the collector's own
# program) and the factory self-test are the engineer's to start.
installed_only=(renewer shell proofrun)

build_dir=${QN_BUILD_DIR:-build}
if [ "${QN_RUN_BUILT:-}" != 1 ]; then
  bash scripts/setup.sh
  echo "building: ${programs[*]}, the updater renewer, the tools shell and proofrun, the boot picture tool panelpic and the panel tool simpanel (in $build_dir)"
  QN_BUILD_TARGETS="${programs[*]} ${installed_only[*]} ${tools[*]}" bash scripts/build.sh "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

export ORVANE_BOARD=sim
export ORVANE_ROOT="${ORVANE_ROOT:-$top/unit-root}"
# Absolute: the programs start in the root's software folder.
mkdir -p "$ORVANE_ROOT"
ORVANE_ROOT=$(cd "$ORVANE_ROOT" && pwd)
# The unit's flash (laid out once, on a fresh root) and this build's programs installed
# where the unit runs them from; the updater too once it is built, since the hub starts
# it from there.
installed=("${programs[@]}" "${installed_only[@]}")
bash scripts/unit-layout.sh "$ORVANE_ROOT" "$build_dir/bin" "${installed[@]}"
software="$ORVANE_ROOT/flash/dovuvez/current"
# A factory-fresh unit's network settings (scripts/factory-interfaces), as storage writes
# them from its defaults (LAN port by DHCP, 192.168.0.241/24 through 192.168.0.1 until it
# has a lease; USB port by DHCP): without the file storage reports a configuration error
# at its first start.
interfaces="$ORVANE_ROOT/flash/conf/interfaces"
if [ ! -e "$interfaces" ]; then
  cp "$top/scripts/factory-interfaces" "$interfaces.new"
  mv -f "$interfaces.new" "$interfaces"
fi
# The web process's alternate-bank mount point and its web directory.
bash scripts/prepare-web-root.sh "$ORVANE_ROOT" "$build_dir/share/html/htdocs"
web_dir="$software/html"
echo "unit root: $ORVANE_ROOT (simulated board)"
# storage writes the live network files into etc/network and locks root's password
# login in etc/shadow, which the local run starts with an entry to show it.
mkdir -p "$ORVANE_ROOT/etc/network"
if [ ! -f "$ORVANE_ROOT/etc/shadow" ]; then
  printf 'root:%s:20000:0:99999:7:::\n' "$(openssl passwd -1 -salt localrun orvane)" >"$ORVANE_ROOT/etc/shadow"
  chmod 640 "$ORVANE_ROOT/etc/shadow"
fi

# The boot picture with the installed version on the front panel, once, before the
# programs start, as the unit's start-up script shows it.
cp "$build_dir/share/panelpic/boot.png" "$ORVANE_ROOT/flash/dovuvez/bootpic.png"
panel_log="$ORVANE_ROOT/var/log/panelpic.out"
panel_png="$ORVANE_ROOT/var/log/panel.png"
status=0
"$build_dir/bin/panelpic" /flash/dovuvez/bootpic.png /flash/dovuvez/version.txt >"$panel_log" 2>&1 ||
  status=$?
if [ "$status" -eq 0 ] && "$build_dir/bin/simpanel" oled "$panel_png" --scale 3 >/dev/null; then
  echo "boot picture: shown on the simulated panel, see $panel_png (simpanel oled FILE writes it again)"
else
  echo "boot picture: not shown (panelpic exit status $status: $(tail -n 1 "$panel_log"))"
fi

pids=()
started=()
standin_pids=()
standin_started=()

# True once the program is up: it holds its listening socket, or its log has the line.
is_ready() {  # pid, log file, "listen udp|tcp PORT" or "log TEXT"
  local kind rest protocol port
  read -r kind rest <<<"$3"
  if [ "$kind" = listen ]; then
    read -r protocol port <<<"$rest"
    ss -H -n -l -p "--$protocol" "sport = :$port" 2>/dev/null | grep -q "pid=$1,"
  else
    grep -q -F -- "$rest" "$2" 2>/dev/null
  fi
}

# Stops the unit as it stops itself: SIGTERM to the hub, which shuts down as on a client's
# request and tells its clients that the server closed, so they end by themselves (the
# store writes its pending changes first). A program still running 10 s later gets
# SIGTERM too; the stand-ins go next, then the two log servers, which never end by
# themselves, so that they hear every line until then. Waits for all of them.
stop_unit() {
  # Another Ctrl-C while the unit stops would leave its programs running.
  trap '' INT TERM HUP
  local i status deadline
  for i in "${!pids[@]}"; do
    [ "${started[$i]}" = core ] && kill -TERM "${pids[$i]}" 2>/dev/null
  done
  deadline=$((SECONDS + 10))
  for i in "${!pids[@]}"; do
    case ${started[$i]} in logger | tracestore) continue ;; esac
    while kill -0 "${pids[$i]}" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    kill -TERM "${pids[$i]}" 2>/dev/null || true
    status=0
    wait "${pids[$i]}" 2>/dev/null || status=$?
    echo "stopped: ${started[$i]} (exit status $status)"
  done
  for i in "${!standin_pids[@]}"; do
    kill -TERM "${standin_pids[$i]}" 2>/dev/null || true
    wait "${standin_pids[$i]}" 2>/dev/null || true
    echo "stopped: ${standin_started[$i]} stand-in"
  done
  for i in "${!pids[@]}"; do
    case ${started[$i]} in logger | tracestore) ;; *) continue ;; esac
    kill -TERM "${pids[$i]}" 2>/dev/null || true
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

# The web server starts once the variables have arrived: prints its address, or that its
# port is taken.
report_web_address() {  # pid, log file
  local deadline=$((SECONDS + 10)) line port
  while kill -0 "$1" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    line=$(grep -m1 -o -E 'Web server started on port [0-9]+|Webserver startup error .*' "$2" || true)
    if [[ $line == Web\ server* ]]; then
      port=${line##* }
      echo "web interface: http://localhost:$port/"
      return
    elif [ -n "$line" ]; then
      echo "web interface: not available, its port is taken ($line)"
      return
    fi
    sleep 0.1
  done
  echo "web interface: not started yet (see var/log/html.out)"
}

# How to look at the front panel and operate it while the unit runs.
report_panel_tool() {
  local tool="$build_dir/bin/simpanel"
  echo "front panel: '$tool oled panel.png --scale 3' writes what it shows;" \
    "'$tool turn main 1' turns the knob, '$tool click 14' presses it, '$tool click 15' is ESC" \
    "(keys 0-11 keypad, 16 phonebook, 17 dial, 18 disconnect, 1 help; ORVANE_ROOT=$ORVANE_ROOT)"
}

# A stand-in from the tests' peers, in a session of its own like the programs. One that
# does not get ready is reported and left out: the unit runs without it.
start_standin() {  # name
  local name=$1 log="$ORVANE_ROOT/var/log/$1.out" pid deadline words
  [ -s "$log" ] && mv -f "$log" "$log.1"
  read -r -a words <<<"${arguments[$name]}"
  setsid python3 "$top/tests/peers/standins/$name.py" "${words[@]}" </dev/null >"$log" 2>&1 &
  pid=$!
  deadline=$((SECONDS + 10))
  until is_ready "$pid" "$log" "${ready_when[$name]}"; do
    if ! kill -0 "$pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
      echo "stand-in $name did not start, the unit runs without it; the last lines of $log:"
      tail -n 5 "$log"
      return 0
    fi
    sleep 0.1
  done
  standin_pids+=("$pid")
  standin_started+=("$name")
  echo "started: $name stand-in (pid $pid, ${describe[$name]}, log in var/log/$name.out)"
}

# Ctrl-C while the unit starts stops what has started so far; so does the end of the
# terminal, which the programs in their own sessions do not hear.
trap 'echo; echo "stopping the unit"; stop_unit; exit 0' INT TERM HUP
for program in "${programs[@]}"; do
  for standin in "${standins[@]}"; do
    [ "${standin_before[$standin]}" = "$program" ] && start_standin "$standin"
  done
  log="$ORVANE_ROOT/var/log/$program.out"
  [ -s "$log" ] && mv -f "$log" "$log.1"
  # From the software folder, as on the unit: the hub finds bin/renewer there, and each
  # program's executable is its installed copy; html serves its pages from its own folder.
  # Each in a session of its own (setsid execs it in the same process): a terminal's
  # Ctrl-C reaches this script alone, which stops the unit through the hub.
  read -r -a words <<<"${arguments[$program]-$default_arguments}"
  if [ "$program" = html ]; then
    (cd "$web_dir" && exec setsid "$software/bin/$program" "${words[@]}") >"$log" 2>&1 &
  else
    # Standard input at its end: the log server then stops watching its keys.
    (cd "$software" && exec setsid "bin/$program" "${words[@]}") </dev/null >"$log" 2>&1 &
  fi
  pid=$!
  deadline=$((SECONDS + 10))
  until is_ready "$pid" "$log" "${ready_when[$program]}"; do
    kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ] || fail_start "$program" "$pid" "$log"
    sleep 0.1
  done
  pids+=("$pid")
  started+=("$program")
  echo "started: $program (pid $pid, ${describe[$program]}, log in var/log/$program.out)"
  [ "$program" = html ] && report_web_address "$pid" "$log"
  [ "$program" = ui ] && report_panel_tool
done

# How an engineer reaches the running unit with its tools.
bin="$software/bin"
echo "shell: '$bin/shell' attaches a console to the hub ('$bin/shell -core <address>' from another machine, '-cmd \"<line>\"' runs one command)"
echo "log viewer: '$bin/logger 127.0.0.1' shows the collector's stored lines, then the live ones of every program"
echo "self-test: 'ORVANE_ROOT=$ORVANE_ROOT ORVANE_BOARD=sim $bin/proofrun run' runs the factory self-test on the simulated board (it takes the panel while it runs)"
echo "Press Ctrl-C to stop the unit."
set +e
wait -n "${pids[@]}"
status=$?
echo "a program of the unit ended by itself (exit status $status)"
stop_unit
exit "$status"
