#!/usr/bin/env python3
"""Figures of the tools on a running unit, run by hand (never by the suite):

  unshare -r -n python3 bench/tools/tools_figures.py <build>/bin

The log path: lines sent to the collector's UDP port at full speed, and the time until a
viewer (`logger 127.0.0.1`) has printed them all, beside a socat relay of the same lines
(UDP in, TCP on to a second socat writing a file) over loopback. Then the idle CPU of
the collector, the call-control log server and a shell attached to a core, over 10 s.
Each run uses a fresh unit root in a temporary folder.
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

STAMP = "2026-12-27 10:00:00.000 "
COUNT = 100000


def datagrams(count):
    return [("%sCore-1: load %07d\n" % (STAMP, i)).encode() + b"\0" for i in range(count)]


def blast(port, items, rate):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 22)
    started = time.monotonic()
    for i, d in enumerate(items):
        s.sendto(d, ("127.0.0.1", port))
        due = started + (i + 1) / rate
        while time.monotonic() < due:
            pass
    return started


def wait_lines(path, needle, count, seconds=60):
    """Polls the file until it holds count lines or no new one came for 2 s: the time the
    last one was seen, and how many arrived."""
    end = time.monotonic() + seconds
    seen, last = 0, time.monotonic()
    while time.monotonic() < end:
        with open(path, "rb") as f:
            now = f.read().count(needle)
        if now != seen:
            seen, last = now, time.monotonic()
        if seen >= count or time.monotonic() - last > 2:
            break
        time.sleep(0.02)
    return last, seen


def ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    bin_dir = sys.argv[1]
    root = tempfile.mkdtemp(prefix="orvane-tools-")
    env = dict(os.environ, ORVANE_ROOT=root, ORVANE_BOARD="sim")
    for d in ("tmp", "var/log", "flash/conf", "etc", "dev"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    null = subprocess.DEVNULL
    print("%-44s %12s %10s" % ("case", "lines/s", "delivered"))
    for rate in (20000, 50000, 100000):
        items = datagrams(COUNT)
        # The collector and a viewer of its link.
        server = subprocess.Popen([bin_dir + "/logger", "server"], env=env, stdin=null,
                                  stdout=null, stderr=null)
        time.sleep(0.5)
        out = os.path.join(root, "tmp/viewer.out")
        viewer = subprocess.Popen([bin_dir + "/logger", "127.0.0.1"], env=env, stdin=null,
                                  stdout=open(out, "wb"), stderr=null)
        time.sleep(0.5)
        started = blast(7997, items, rate)
        ended, seen = wait_lines(out, b" load ", COUNT, 30)
        print("%-44s %12.0f %10d" % ("collector -> viewer, sent at %d/s" % rate,
                                      seen / (ended - started), seen))
        for p in (viewer, server):
            p.terminate()
            p.wait()
        # socat: UDP in, TCP on to a second socat that writes the file.
        relayed = os.path.join(root, "tmp/socat.out")
        sink = subprocess.Popen(["socat", "-u", "TCP4-LISTEN:7994,reuseaddr", "OPEN:%s,creat,trunc" % relayed],
                                stdin=null, stdout=null, stderr=null)
        time.sleep(0.3)
        relay = subprocess.Popen(["socat", "-u", "UDP4-RECV:7993,rcvbuf=4194304", "TCP4:127.0.0.1:7994"],
                                 stdin=null, stdout=null, stderr=null)
        time.sleep(0.3)
        started = blast(7993, items, rate)
        ended, seen = wait_lines(relayed, b" load ", COUNT, 30)
        print("%-44s %12.0f %10d" % ("socat relay, sent at %d/s" % rate,
                                      seen / (ended - started), seen))
        for p in (relay, sink):
            p.terminate()
            p.wait()
    # Idle CPU over 10 s.
    hz = os.sysconf("SC_CLK_TCK")
    procs = {
        "logger server": subprocess.Popen([bin_dir + "/logger", "server"], env=env, stdin=null,
                                          stdout=null, stderr=null),
        "tracestore": subprocess.Popen([bin_dir + "/tracestore"], env=env, stdin=null,
                                       stdout=null, stderr=null),
        "core": subprocess.Popen([bin_dir + "/core"], env=env, stdin=null, stdout=null,
                                 stderr=null),
    }
    time.sleep(1)
    master, slave = os.openpty()
    procs["shell (attached, at its prompt)"] = subprocess.Popen(
        [bin_dir + "/shell"], env=env, stdin=slave, stdout=slave, stderr=slave)
    time.sleep(2)
    before = {name: ticks(p.pid) for name, p in procs.items()}
    time.sleep(10)
    print("%-44s %12s" % ("idle process", "CPU %"))
    for name, p in procs.items():
        print("%-44s %12.2f" % (name, 100.0 * (ticks(p.pid) - before[name]) / hz / 10))
    for p in procs.values():
        p.terminate()
        p.wait()


if __name__ == "__main__":
    main()
