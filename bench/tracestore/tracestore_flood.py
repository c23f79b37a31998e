#!/usr/bin/env python3
"""Figures of the call-control log server, run by hand inside `unshare -r -n` (loopback
brought up here): a flood of debug lines from a registered writer, the lines that reach
a registered reader and the lines left in the server's store, against a socat sink
that receives the same flood; then the idle CPU in the foreground (input at its end)
and as a daemon.

  tracestore_flood.py TRACESTORE [COUNT]"""
import os
import socket
import struct
import subprocess
import sys
import threading
import time

program = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
SERVER = ("127.0.0.1", 9111)
subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


class Peer:
    def __init__(self):
        self.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
        self.s.bind(("127.0.0.1", 0))
        self.id = 0
        self.seq = 0

    def send(self, word, payload=b"", cid=None):
        self.s.sendto(struct.pack("<II", self.id if cid is None else cid, self.seq) + word + payload, SERVER)
        self.seq += 1

    def register(self, word):
        self.send(word, cid=0)
        self.s.settimeout(2)
        d, _ = self.s.recvfrom(65536)
        self.id = struct.unpack("<II", d[:8])[0]


def wait_port(port):
    hexport = ":%04X " % port
    for _ in range(200):
        if any(hexport in l[:30] for l in open("/proc/net/udp")):
            return
        time.sleep(0.02)
    raise SystemExit("port %d not held" % port)


def lines(n):
    return [b"telephony line %07d ..........................\n" % i for i in range(n)]


def ticks(pid):
    f = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(f[11]) + int(f[12])


# The ceiling: socat as the sink of the same flood.
sink = subprocess.Popen(["socat", "-u", "UDP-RECV:9111,bind=127.0.0.1,rcvbuf=4194304", "OPEN:/tmp/sink.out,creat,trunc"])
wait_port(9111)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
start = time.time()
for l in lines(count):
    s.sendto(struct.pack("<II", 1, 0) + b"MSG" + l, SERVER)
sent_s = time.time() - start
time.sleep(1)
sink.terminate()
sink.wait()
ceiling = open("/tmp/sink.out", "rb").read().count(b"\n")

server = subprocess.Popen([program], stdin=subprocess.DEVNULL)
wait_port(9111)
reader = Peer()
reader.register(b"REQUEST")
writer = Peer()
writer.register(b"CLIENT")
got = 0


def read_all():
    # The reader takes the forwarded lines while the flood runs.
    global got
    reader.s.settimeout(1)
    try:
        while True:
            d, _ = reader.s.recvfrom(65536)
            got += d[11:].count(b"\n")
    except socket.timeout:
        pass


taker = threading.Thread(target=read_all)
taker.start()
start = time.time()
for l in lines(count):
    writer.send(b"MSG", l)
flood_s = time.time() - start
taker.join()
before = ticks(server.pid)
time.sleep(5)
idle_fg = ticks(server.pid) - before
server.terminate()
server.wait()

starter = subprocess.run([program, "-d"], stdin=subprocess.DEVNULL)
wait_port(9111)
pid = None
for entry in os.listdir("/proc"):
    if entry.isdigit() and os.path.exists("/proc/%s/exe" % entry):
        try:
            if os.readlink("/proc/%s/exe" % entry) == os.path.realpath(program) and int(entry) != os.getpid():
                pid = int(entry)
        except OSError:
            pass
before = ticks(pid)
time.sleep(5)
idle_daemon = ticks(pid) - before
os.kill(pid, 15)

print("lines sent: %d (socat sink flood %.2f s, server flood %.2f s)" % (count, sent_s, flood_s))
print("socat sink received: %d" % ceiling)
print("reader of tracestore received: %d" % got)
print("idle CPU over 5 s, foreground with input at its end: %d ticks; daemon: %d ticks" % (idle_fg, idle_daemon))
