#!/usr/bin/env python3
"""Whole-process figures of `hardware` on the simulated board, run by hand:

  * the delay from a change of a simulated parallel-port input to the message it
    causes (67 to a Codec client, sent by the same 50 ms poll step that sends 114);
  * the idle CPU time of `hardware` beside a plain program that wakes every 50 ms.

    python3 bench/hardware_latency.py [build dir]     (default ./build)

Runs itself again inside `unshare -r -n -i` (private loopback), with its own unit root.
"""
import mmap
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time

CONNECT, KEEPALIVE, DATA = 0, 2, 4
STORAGE, CODEC = 4, 2
INPUTS = 65536 + 26  # the simulated parallel-port input lines in the board file


class Client:
    def __init__(self, kind):
        self.kind, self.seq = kind, 0
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.settimeout(0.5)
        for _ in range(20):  # until the hub listens
            self.sock.sendto(self.packet(0xFF, CONNECT, 0xFFFF, struct.pack("<I", kind)), ("127.0.0.1", 7999))
            try:
                reply = self.sock.recv(65536)
                break
            except (socket.timeout, ConnectionRefusedError):
                self.seq = 0
                time.sleep(0.1)
        self.slot = struct.unpack("<I", reply[8:12])[0]

    def packet(self, slot, ptype, destination, payload=b""):
        header = struct.pack("<BBHHH", slot, ptype, self.seq & 0xFFFF, self.kind, destination)
        self.seq += 1
        return header + payload

    def send(self, payload, destination=0):
        self.sock.sendto(self.packet(self.slot, DATA, destination, payload), ("127.0.0.1", 7999))

    def wait_code(self, code, timeout=2.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.sock.settimeout(max(0.001, end - time.monotonic()))
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return None
            if data[1] == KEEPALIVE:
                self.sock.sendto(self.packet(self.slot, KEEPALIVE, 0xFFFF), ("127.0.0.1", 7999))
            elif data[1] == DATA and len(data) >= 12 and struct.unpack("<I", data[8:12])[0] == code:
                return data[8:]
        return None


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def inside(build):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    root = tempfile.mkdtemp(prefix="orvane-bench-")
    for d in ("tmp", "var/log", "flash/conf", "flash/dovuvez", "etc", "dev"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    env = dict(os.environ, ORVANE_ROOT=root, ORVANE_BOARD="sim")
    out = open(os.path.join(root, "var/log/bench.out"), "w")
    core = subprocess.Popen([build + "/bin/core"], env=env, stdout=out, stderr=out)
    time.sleep(0.5)
    storage = Client(STORAGE)
    storage.send(struct.pack("<IIII", 15, 18, ord("u"), 0))
    codec = Client(CODEC)
    hw = subprocess.Popen([build + "/bin/hardware"], env=env, stdout=out, stderr=out)
    time.sleep(1.0)
    # Input 0 is End-to-End: its level goes to the Codec client as message 67.
    storage.send(struct.pack("<IIII", 15, 30, ord("b"), 8) + bytes([1, 0, 0, 0, 0, 0, 0, 0]))
    board = open(os.path.join(root, "var/sim/board.bin"), "r+b")
    regs = mmap.mmap(board.fileno(), 0)
    delays = []
    for i in range(40):
        level = (i + 1) & 1
        start = time.monotonic()
        regs[INPUTS] = level
        msg = codec.wait_code(67)
        if msg is not None and struct.unpack("<I", msg[4:8])[0] == level:
            delays.append((time.monotonic() - start) * 1000.0)
        time.sleep(0.013 * (i % 4))  # changes at different phases of the poll
    delays.sort()
    if delays:
        print("input change -> message: %d samples, median %.1f ms, max %.1f ms (poll period 50 ms)"
              % (len(delays), delays[len(delays) // 2], delays[-1]))
    sleeper = subprocess.Popen([sys.executable, "-c",
                                "import time\nwhile True: time.sleep(0.05)"])
    time.sleep(0.5)
    a, b = cpu_seconds(hw.pid), cpu_seconds(sleeper.pid)
    time.sleep(10)
    print("idle CPU over 10 s: hardware %.2f %%, plain 50 ms sleeper %.2f %%"
          % ((cpu_seconds(hw.pid) - a) * 10, (cpu_seconds(sleeper.pid) - b) * 10))
    sleeper.kill()
    core.terminate()
    hw.wait(timeout=10)
    core.wait(timeout=10)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    if os.environ.get("QN_BENCH_INSIDE") == "1":
        inside(build)
        return
    env = dict(os.environ, QN_BENCH_INSIDE="1")
    sys.exit(subprocess.call(["unshare", "-r", "-n", "-i", sys.executable, __file__, build], env=env))


if __name__ == "__main__":
    main()
