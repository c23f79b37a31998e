#!/usr/bin/env python3
"""Test stand-ins of the network configurator `netkeeper` (type 9) and of the processes
that only need to be present: `portman` (type 10) and `sip` (type 8). netkeeper reports
the streaming interface as usable, the four interface records and the unit's address
whenever a client attaches; portman and sip record what reaches them and send what the
test asks for. Not a network configurator: nothing here changes an interface."""

import argparse
import json
import select
import signal
import struct
import subprocess
import sys

from corelink import CoreLink, Control, Record, ipv4_value

NETKEEPER, PORTMAN, SIP = 9, 10, 8
MSG_PRESENCE, MSG_IFC_EVENT, MSG_IFC_STATUS, MSG_ETH_STATUS = 12, 37, 38, 64
USABLE = 2
INTERFACES = 4
RECORD_SIZE = 23


def interface_record(address=0, netmask=0, gateway=0, mac=0, dhcp=0, configured=0, link=0):
    """One record of message 38: u32 address, netmask, gateway, u64 MAC at offset 12,
    u8 DHCP, configured, link; little-endian, 23 bytes."""
    data = struct.pack("<IIIQBBB", address, netmask, gateway, mac, dhcp, configured, link)
    assert len(data) == RECORD_SIZE
    return data


def eth0_record(device):
    """The record of the namespace's interface, configured and with link."""
    address = netmask = mac = 0
    try:
        # Both from the namespace itself (sysfs shows the namespace that mounted it).
        out = subprocess.run(["ip", "-j", "-4", "addr", "show", "dev", device], capture_output=True, text=True)
        link = subprocess.run(["ip", "-j", "link", "show", "dev", device], capture_output=True, text=True)
        for entry in json.loads(link.stdout or "[]"):
            mac = int(entry.get("address", "0").replace(":", ""), 16)
        for entry in json.loads(out.stdout or "[]"):
            for info in entry.get("addr_info", []):
                address = ipv4_value(info["local"])
                bits = int(info["prefixlen"])
                netmask = (0xFFFFFFFF << (32 - bits)) & 0xFFFFFFFF if bits else 0
                break
    except (OSError, ValueError, KeyError):
        pass
    return address, interface_record(address, netmask, 0, mac, 0, 1, 1)


class Peer:
    def __init__(self, args):
        self.args = args
        self.record = Record(args.record)
        self.link = CoreLink(args.type, self.record)
        self.control = Control(args.control)

    def log(self, text):
        print("%s: %s" % (self.args.name, text), flush=True)
        self.record.write(event="log", text=text)

    def report(self):
        address, eth0 = eth0_record(self.args.device)
        ifc = self.args.streamifc
        texts = b"".join(t.encode() + b"\0" for t in (self.args.device, "Test", "virtual"))
        self.link.send(MSG_IFC_EVENT, struct.pack("<II", USABLE, ifc) + texts)
        records = b"".join(eth0 if i == 0 else interface_record() for i in range(INTERFACES))
        self.link.send(MSG_IFC_STATUS, records)
        self.link.send(MSG_ETH_STATUS, struct.pack("<I", address))

    def on_command(self, words):
        if words[0] == "report" and self.args.type == NETKEEPER:
            self.report()
            return True
        return False

    def run(self):
        if not self.link.connect():
            self.log("cannot attach to the core")
            return 1
        self.log("ready")
        while True:
            sources = [self.link] + ([self.control] if self.control.sock else [])
            for source in select.select(sources, [], [])[0]:
                if source is self.control:
                    self.control.serve(self.link, self.on_command)
                    continue
                try:
                    message = self.link.receive()
                except EOFError:
                    self.log("core closed the link")
                    return 0
                if message and message[0] == MSG_PRESENCE and self.args.type == NETKEEPER:
                    self.report()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--type", type=int, default=NETKEEPER, choices=[NETKEEPER, PORTMAN, SIP])
    parser.add_argument("--record")
    parser.add_argument("--control", type=int, default=0)
    parser.add_argument("--streamifc", type=int, default=0)
    parser.add_argument("--device", default="eth0")
    args = parser.parse_args()
    # Stopped with the unit it stands in for: SIGTERM ends it as an orderly end.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    args.name = {NETKEEPER: "netkeeper", PORTMAN: "portman", SIP: "sip"}[args.type]
    return Peer(args).run()


if __name__ == "__main__":
    sys.exit(main())
