#!/usr/bin/env python3
"""Stand-in peers of the log collector: the unit's processes sending log lines by UDP
(each line with its line feed and a closing NUL, as one datagram) and a remote collector
reading the TCP link (lines closed by NUL).

  logger_peer.py udp HOST [SOURCE]        lines from stdin, one datagram each
  logger_peer.py raw HOST HEX             one datagram of the given bytes
  logger_peer.py flood HOST COUNT [RATE [WIDTH]]
                                          COUNT numbered Core lines, RATE per second (0: at
                                          once), the number padded with dots to WIDTH
  logger_peer.py tcp PORT COUNT SECONDS   reads COUNT lines, prints them; exit 1 when fewer came
                                          (a refused connect is tried again meanwhile)
  logger_peer.py tcp-stall PORT SECONDS   connects, reads nothing for SECONDS, then closes
  logger_peer.py view HOST PORT SECONDS   reads lines until the collector closes (exit 0) or
                                          SECONDS pass (exit 1), printing them
"""
import socket
import sys
import time

STAMP = "2026-12-27 10:00:00.000 "


def open_udp(host, source=None):
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    s = socket.socket(family, socket.SOCK_DGRAM)
    if source:
        s.bind((source, 0))
    return s, (host, 7997)


def udp(host, source=None):
    s, to = open_udp(host, source)
    for text in sys.stdin.read().splitlines():
        s.sendto(text.encode() + b"\n\0", to)


def raw(host, hexbytes):
    s, to = open_udp(host)
    s.sendto(bytes.fromhex(hexbytes), to)


def flood(host, count, rate, width=7):
    s, to = open_udp(host)
    started = time.monotonic()
    for i in range(count):
        number = ("%07d" % i).ljust(width, ".")
        s.sendto(("%sCore-1: flood %s\n" % (STAMP, number)).encode() + b"\0", to)
        if rate > 0:
            due = started + (i + 1) / rate
            while time.monotonic() < due:
                pass


def connect_when_listening(port, deadline):
    """A viewer's connection: the collector listens again only once it has seen the
    viewer before this one leave, so a refusal is tried again until the deadline."""
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port),
                                            timeout=max(0.01, deadline - time.monotonic()))
        except ConnectionRefusedError:
            if time.monotonic() >= deadline:
                raise
            time.sleep(0.02)


def tcp(port, count, seconds):
    deadline = time.monotonic() + seconds
    s = connect_when_listening(port, deadline)
    data = b""
    received = 0
    while received < count and time.monotonic() < deadline:
        s.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            piece = s.recv(65536)
        except socket.timeout:
            break
        if not piece:
            break
        data += piece
        received += piece.count(b"\0")
    lines = data.split(b"\0")[:count]
    sys.stdout.write(b"".join(lines).decode(errors="replace"))
    return 0 if received >= count else 1


def tcp_stall(port, seconds):
    s = socket.create_connection(("127.0.0.1", port))
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    print("connected", flush=True)
    time.sleep(seconds)
    s.close()


def view(host, port, seconds):
    s = socket.create_connection((host, port), timeout=seconds)
    deadline = time.monotonic() + seconds
    data = b""
    closed = False
    while time.monotonic() < deadline:
        s.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            piece = s.recv(65536)
        except socket.timeout:
            break
        except OSError:
            closed = True
            break
        if not piece:
            closed = True
            break
        data += piece
        sys.stdout.write(b"".join(data.split(b"\0")[:-1]).decode(errors="replace"))
        sys.stdout.flush()
        data = data.split(b"\0")[-1]
    return 0 if closed else 1


def main(argv):
    kind = argv[1]
    if kind == "udp":
        udp(argv[2], argv[3] if len(argv) > 3 else None)
    elif kind == "raw":
        raw(argv[2], argv[3])
    elif kind == "flood":
        flood(argv[2], int(argv[3]), float(argv[4]) if len(argv) > 4 else 0,
              int(argv[5]) if len(argv) > 5 else 7)
    elif kind == "tcp":
        return tcp(int(argv[2]), int(argv[3]), float(argv[4]))
    elif kind == "view":
        return view(argv[2], int(argv[3]), float(argv[4]))
    elif kind == "tcp-stall":
        tcp_stall(int(argv[2]), float(argv[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
