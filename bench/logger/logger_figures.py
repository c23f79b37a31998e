#!/usr/bin/env python3
"""Whole-process figures of the log collector, run by hand (never by the suite):

  unshare -r -n python3 bench/logger/logger_figures.py <build>/bin/logger

UDP ingest at rising rates against a socat sink, resident memory per stored line, a dump
of 10^6 lines against cat and gzip -6, the TCP catch-up of 10^6 lines against socat, and
the lines lost while a large dump is written under a flood. Each run uses a fresh unit
root in a temporary folder.
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

STAMP = "2026-12-27 10:00:00.000 "


def lines(count, tag="flood"):
    return [("%sCore-1: %s %07d\n" % (STAMP, tag, i)).encode() for i in range(count)]


def send(datagrams, rate=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    started = time.monotonic()
    for i, d in enumerate(datagrams):
        s.sendto(d + b"\0", ("127.0.0.1", 7997))
        if rate:
            due = started + (i + 1) / rate
            while time.monotonic() < due:
                pass
    return time.monotonic() - started


def read_link(expected, seconds=120):
    s = socket.create_connection(("127.0.0.1", 7996))
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
    count = 0
    started = time.monotonic()
    s.settimeout(1.0)
    while count < expected and time.monotonic() - started < seconds:
        try:
            piece = s.recv(1 << 20)
        except socket.timeout:
            break
        if not piece:
            break
        count += piece.count(b"\0")
    elapsed = time.monotonic() - started
    s.close()
    return count, elapsed


class Collector:
    def __init__(self, program, keep=None):
        self.root = tempfile.mkdtemp(prefix="logger-bench-")
        for d in ("tmp", "flash/conf", "flash/dovuvez", "var/log"):
            os.makedirs(os.path.join(self.root, d))
        env = dict(os.environ, ORVANE_ROOT=self.root)
        if keep:
            env["ORVANE_LOGGER_KEEP"] = str(keep)
        self.p = subprocess.Popen([program, "server"], env=env, stdout=subprocess.DEVNULL)
        time.sleep(0.3)

    def rss_kib(self):
        with open("/proc/%d/status" % self.p.pid) as f:
            for row in f:
                if row.startswith("VmRSS:"):
                    return int(row.split()[1])
        return 0

    def stored(self, expected):
        return read_link(expected, 10)[0]

    def dump(self, name, timeout=120):
        gz = os.path.join(self.root, "tmp", name + ".gz")
        started = time.monotonic()
        send([("%sCore-1: Special-dump-to-compressed-file-remote-command: /tmp/%s\n"
               % (STAMP, name)).encode()])
        while not os.path.exists(gz) and time.monotonic() - started < timeout:
            time.sleep(0.005)
        return time.monotonic() - started, gz

    def stop(self):
        self.p.kill()
        self.p.wait()


def timed(argv, stdin=None, stdout=subprocess.DEVNULL):
    started = time.monotonic()
    subprocess.run(argv, stdin=stdin, stdout=stdout, check=True)
    return time.monotonic() - started


def socat_sink(count, rate):
    with tempfile.TemporaryFile() as out:
        sink = subprocess.Popen(["socat", "-u", "UDP-RECV:7997", "-"], stdout=out)
        time.sleep(0.3)
        send(lines(count), rate)
        time.sleep(0.5)
        sink.kill()
        sink.wait()
        out.seek(0)
        return out.read().count(b"\0")


def main(program, only=None):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    print("UDP ingest (lines stored / sent, socat sink in brackets):")
    for rate in (10000, 50000, 100000, 0):
        count = 100000
        c = Collector(program, keep=1 << 30)
        took = send(lines(count), rate)
        stored = c.stored(count)
        c.stop()
        ceiling = socat_sink(count, rate)
        print("  rate %s/s (sent in %.2f s): %d / %d   [socat %d]"
              % (rate or "max", took, stored, count, ceiling))
    if only == "ingest":
        return

    c = Collector(program, keep=1 << 30)
    before = c.rss_kib()
    n = 200000
    send(lines(n), 100000)
    c.stored(n)
    after = c.rss_kib()
    c.stop()
    print("resident memory: %.1f bytes per stored line of %d bytes"
          % ((after - before) * 1024.0 / n, len(lines(1)[0])))

    million = lines(1000000)
    c = Collector(program, keep=1 << 30)
    send(million, 150000)
    stored = c.stored(len(million))
    took, gz = c.dump("big.txt")
    plain = os.path.join(c.root, "tmp", "plain.txt")
    with open(plain, "wb") as f:
        f.writelines(million)
    cat = timed(["cat", plain])
    with open(plain, "rb") as src, open(plain + ".gz", "wb") as dst:
        gzip = timed(["gzip", "-6"], stdin=src, stdout=dst)
    print("dump of %d stored lines: %.2f s  [cat %.2f s, gzip -6 %.2f s]" % (stored, took, cat, gzip))
    count, catchup = read_link(len(million))
    sink = subprocess.Popen(["socat", "-u", "TCP-LISTEN:7900,reuseaddr", "-"],
                            stdout=subprocess.DEVNULL)
    time.sleep(0.3)
    socat_time = timed(["socat", "-u", "FILE:" + plain, "TCP:127.0.0.1:7900"])
    sink.wait()
    print("TCP catch-up of %d lines: %.2f s  [socat of the same bytes %.2f s]"
          % (count, catchup, socat_time))

    # A large dump under a flood: the flood's lines that the store missed.
    flood = lines(100000, "during")
    send([("%sCore-1: Special-dump-to-compressed-file-remote-command: /tmp/under.txt\n"
           % STAMP).encode()])
    send(flood, 50000)
    got = c.stored(len(million) + len(flood) + 1)
    print("lines lost during a dump of %d lines under a flood of %d at 50000/s: %d"
          % (len(million), len(flood), len(million) + len(flood) - got))
    c.stop()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
