#!/usr/bin/env python3
"""A core-link client to try the hub with: attaches as a shell (process type 5), asks
for the client statistics (message 4), prints them and leaves again.

    python3 scripts/hub-client.py [host]      (default 127.0.0.1, port 7999)
"""
import socket
import struct
import sys

CONNECT, DISCONNECT, DATA = 0, 1, 4
SHELL = 5


def packet(slot, kind, sequence, destination, payload=b""):
    # slot u8, type u8, sequence u16, source u16, destination u16, little-endian
    return struct.pack("<BBHHH", slot, kind, sequence, SHELL, destination) + payload


def main():
    hub = (sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1", 7999)
    link = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    link.settimeout(2)
    link.sendto(packet(0xFF, CONNECT, 0, 0xFFFF, struct.pack("<I", SHELL)), hub)
    try:
        reply = link.recv(65536)
    except socket.timeout:
        sys.exit("no answer from the hub at %s:%d" % hub)
    slot = struct.unpack("<I", reply[8:12])[0]
    if reply[1] != CONNECT or slot == 0xFFFFFFFF:
        sys.exit("the hub refused the shell")
    print("attached to the hub at %s:%d in slot %d" % (hub[0], hub[1], slot))
    link.sendto(packet(slot, DATA, 1, 0, struct.pack("<I", 4)), hub)
    # The greeting (presence, call state) comes first; the statistics are one text.
    try:
        while True:
            reply = link.recv(65536)
            if reply[1] == DATA and reply.endswith(b" messages\n\0"):
                print(reply[8:-1].decode("latin-1"), end="")
                break
    except socket.timeout:
        print("no statistics within 2 s")
    link.sendto(packet(slot, DISCONNECT, 2, 0xFFFF), hub)


if __name__ == "__main__":
    main()
