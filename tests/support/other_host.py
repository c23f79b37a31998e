#!/usr/bin/env python3
"""Another host on the unit's network, as a stranger uses it: run from the test's second
network namespace against the unit's web server.

Usage: other_host.py SCENARIO HOST PORT OUT [ARGS...]

hold: opens 70 connections that send "GET /status HTTP/1.0" and then one header line
  every 2 s, 300 that send nothing and 64 complete requests for a path that is never
  answered, and keeps them for 14 s. OUT gets for each kind the count opened, refused
  (connect failed) and still open at the end, and the latest time (s after its
  connect) at which the server closed one, as lines "slow.open=0".
guess PASSWORD: 300 wrong HTTP Basic passwords for /streaming, then the right one.
  OUT gets the count of each status ("wrong.401=300") and the right one's ("right=401").
"""
import base64
import os
import socket
import sys
import time


def status_of(host, port, path, auth=None):
    with socket.create_connection((host, port), timeout=10) as s:
        head = f"GET {path} HTTP/1.0\r\nHost: {host}\r\n"
        if auth is not None:
            head += "Authorization: Basic " + base64.b64encode(auth.encode()).decode() + "\r\n"
        s.sendall((head + "\r\n").encode())
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    line = reply.split(b"\r\n", 1)[0].decode(errors="replace")
    return line.split(" ")[1] if " " in line else "none"


def hold(host, port):
    kinds = {"slow": (70, b"GET /status HTTP/1.0\r\n"), "silent": (300, b""),
             "parked": (64, b"GET /tlr/never HTTP/1.0\r\n\r\n")}
    conns = []
    summary = {k: {"opened": 0, "refused": 0, "open": 0, "latest_close": 0.0} for k in kinds}
    for kind, (count, first) in kinds.items():
        for _ in range(count):
            try:
                s = socket.create_connection((host, port), timeout=5)
                if first:
                    s.sendall(first)
                s.setblocking(False)
                conns.append({"kind": kind, "sock": s, "at": time.monotonic(), "closed": None})
                summary[kind]["opened"] += 1
            except OSError:
                summary[kind]["refused"] += 1
    start = time.monotonic()
    next_line = start + 2
    line = 0
    while time.monotonic() - start < 14:
        now = time.monotonic()
        for c in conns:
            if c["closed"] is not None:
                continue
            try:
                if c["sock"].recv(4096) == b"":
                    c["closed"] = now
            except BlockingIOError:
                pass
            except OSError:
                c["closed"] = now
        if now >= next_line:
            line += 1
            next_line += 2
            for c in conns:
                if c["kind"] == "slow" and c["closed"] is None:
                    try:
                        c["sock"].send(f"X-Line: {line}\r\n".encode())
                    except OSError:
                        c["closed"] = now
        time.sleep(0.05)
    for c in conns:
        entry = summary[c["kind"]]
        if c["closed"] is None:
            entry["open"] += 1
        else:
            entry["latest_close"] = max(entry["latest_close"], round(c["closed"] - c["at"], 2))
        c["sock"].close()
    return summary


def guess(host, port, password):
    counts = {}
    for i in range(300):
        code = status_of(host, port, "/streaming", f"admin:wrong{i}")
        counts[code] = counts.get(code, 0) + 1
    return {"wrong": counts, "right": status_of(host, port, "/streaming", f"admin:{password}")}


def main():
    scenario, host, port, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    if scenario == "hold":
        result = hold(host, port)
    elif scenario == "guess":
        result = guess(host, port, sys.argv[5])
    else:
        print("unknown scenario", scenario)
        return 2
    lines = []
    for name, value in result.items():
        if isinstance(value, dict):
            lines += [f"{name}.{key}={v}" for key, v in value.items()]
        else:
            lines.append(f"{name}={value}")
    with open(out + ".part", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.rename(out + ".part", out)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
