#!/usr/bin/env python3
"""Whole-process figures of the self-test's analog test on the tests' sound card, run
by hand:

  * the underrun lines of a long sweep (the test writes and reads non-blocking and
    sleeps between attempts; there should be none), one frequency attenuated so that the
    sweeps go on for the whole time;
  * the CPU time of the busiest thread of `proofrun` during the sweep (the analog test's
    thread), beside `arecord | aplay` moving the same stream (48000 Hz, 16-bit, two
    channels, 200 ms of buffer) through the same card.

    python3 bench/proofrun_analog.py [build dir] [sweep minutes]   (default ./build, 10)

Uses a unit root of its own under /tmp; only the stand-in card is opened.
"""
import os
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
tick = os.sysconf("SC_CLK_TCK")


def cpu_of(stat_path):
    with open(stat_path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick


def threads_cpu(pid):
    task = f"/proc/{pid}/task"
    return {tid: cpu_of(f"{task}/{tid}/stat") for tid in os.listdir(task)}


root = tempfile.mkdtemp(prefix="proofrun-bench-")
os.makedirs(f"{root}/dev")
os.makedirs(f"{root}/var/sim/alsa")
open(f"{root}/dev/console", "w").close()
switches = f"{root}/var/sim/alsa/switches"
with open(switches, "w") as f:
    f.write("loop_cable 0\n")
env = dict(os.environ, ORVANE_ROOT=root, ALSA_CONFIG_PATH=f"{build}/tests/alsa/asound.conf",
           ORVANE_ALSA_CARD="qnstand")
out_path = f"{root}/proofrun.out"
with open(out_path, "w") as out:
    run = subprocess.Popen([f"{build}/bin/proofrun", "run", "nomicboost"], stdout=out,
                           stderr=subprocess.STDOUT, env=env)


def output():
    with open(out_path) as f:
        return f.read()


while "Check for loopback audio" not in output():
    time.sleep(0.2)
# The cable in, and 19000 Hz attenuated, so that the sweeps go on for the whole time
# instead of passing after four.
with open(switches + ".new", "w") as f:
    f.write("loop_cable 1\nloop_peak_hz 19000\nloop_peak_db -12\n")
os.replace(switches + ".new", switches)
while "Analyze loopback audio" not in output():
    time.sleep(0.2)
start = threads_cpu(run.pid)
began = time.monotonic()
time.sleep(minutes * 60)
end = threads_cpu(run.pid)
elapsed = time.monotonic() - began
run.terminate()
run.wait()
text = output()
busiest = max(end[t] - start.get(t, 0) for t in end)
total = sum(end.values()) - sum(start.values())
sweeps = text.count("19000 Hz RMSdc")
print(f"sweep: {elapsed:.0f} s, {sweeps} sweeps, underrun lines: {text.count('UNDERRUN')}"
      f" (playout restarts in the first phases: {text.count('Playout restart!')})")
print(f"proofrun: analog test thread {busiest:.2f} s CPU = {100 * busiest / elapsed:.2f} %,"
      f" whole process {100 * total / elapsed:.2f} %")

# The same stream moved by alsa-utils: from the loop's inputs to the card's two-channel
# device (the analog outputs take only 4 or 6 channels).
seconds = min(60.0, elapsed)
common = ["-f", "S16_LE", "-r", "48000", "-c", "2", "-B", "200000", "-q"]
rec = subprocess.Popen(["arecord", "-D", "qnstand:0,0", *common, "-t", "raw"],
                       stdout=subprocess.PIPE, env=env)
play = subprocess.Popen(["aplay", "-D", "qnstand:0,1", *common, "-t", "raw"], stdin=rec.stdout,
                        env=env)
rec.stdout.close()
time.sleep(1)
a0, p0 = cpu_of(f"/proc/{rec.pid}/stat"), cpu_of(f"/proc/{play.pid}/stat")
time.sleep(seconds)
a1, p1 = cpu_of(f"/proc/{rec.pid}/stat"), cpu_of(f"/proc/{play.pid}/stat")
rec.terminate()
play.wait()
rec.wait()
print(f"arecord | aplay over {seconds:.0f} s: arecord {100 * (a1 - a0) / seconds:.2f} %,"
      f" aplay {100 * (p1 - p0) / seconds:.2f} %, together {100 * (a1 - a0 + p1 - p0) / seconds:.2f} %")
subprocess.run(["rm", "-rf", root])
