#!/usr/bin/env python3
"""Decodes the signalling datagrams of a capture for the two-unit scenarios.

Reads lines "time source destination sport dport payload-hex" (tshark's fields, the
payload with or without colons) and prints one line a datagram:
"time source destination sport dport type TAG=hex,TAG=hex,...", type -1 (and no
fields) for a payload that is not a signalling datagram.

Usage: wire.py SCRAMBLER-CONSTANT < fields"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers", "rvcp"))

import rvcp  # noqa: E402


def main():
    constant = int(sys.argv[1], 0)
    for line in sys.stdin:
        parts = line.split()
        if len(parts) < 5:
            continue
        payload = parts[5].replace(":", "") if len(parts) > 5 else ""
        try:
            decoded = rvcp.read(bytes.fromhex(payload), constant)
        except ValueError:
            decoded = None
        if decoded is None:
            print(" ".join(parts[:5] + ["-1", "-"]))
            continue
        header, fields = decoded
        text = ",".join("%s=%s" % (name, data.hex()) for name, data in fields) or "-"
        print(" ".join(parts[:5] + [str(header["type"]), text]))


if __name__ == "__main__":
    main()
