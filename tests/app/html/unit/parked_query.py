#!/usr/bin/env python3
"""A raw browser of the directory query: sends one GET and reads the reply as it comes.

Usage: parked_query.py PORT TARGET AUTH OUT [--stall SECONDS] [--limit SECONDS]

Writes a JSON summary to OUT once the server closes the connection or --limit (default
20 s) passes: "total" bytes, "header" (the first 2000 bytes as text), "texts" (each
complete text after the header, ended by two line feeds, as python's json read it, or
null where it did not read), "tail" (bytes after the last complete text), "closed".
--stall: after the header block, stop reading for that long with a small receive buffer,
so that the sender meets a full socket.
"""
import base64
import json
import socket
import sys
import time


def main():
    port, target, auth, out = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    stall = 0.0
    limit = 20.0
    args = sys.argv[5:]
    while args:
        if args[0] == "--stall":
            stall = float(args[1])
        elif args[0] == "--limit":
            limit = float(args[1])
        args = args[2:]
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if stall > 0:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.connect(("127.0.0.1", port))
    credentials = base64.b64encode(auth.encode()).decode()
    sock.sendall(("GET %s HTTP/1.0\r\nAuthorization: Basic %s\r\n\r\n" % (target, credentials)).encode())
    data = b""
    closed = False
    deadline = time.monotonic() + limit
    stalled = stall <= 0
    while time.monotonic() < deadline:
        if not stalled and len(data) >= 2000:
            time.sleep(stall)
            stalled = True
        sock.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            break
        except ConnectionResetError:
            closed = True
            break
        if not chunk:
            closed = True
            break
        data += chunk
    body = data[2000:]
    pieces = body.split(b"\n\n")
    texts = []
    for piece in pieces[:-1]:
        try:
            texts.append(json.loads(piece.decode()))
        except ValueError:
            texts.append(None)
    summary = {
        "total": len(data),
        "header": data[:2000].decode("latin-1"),
        "texts": texts,
        "tail": pieces[-1].decode("latin-1") if pieces else "",
        "closed": closed,
    }
    with open(out, "w") as f:
        json.dump(summary, f)


main()
