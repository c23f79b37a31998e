#!/usr/bin/env python3
"""Test stand-in of the directory server: a UDP server on an address of the test
network that keeps one registration per name and group (the public address it sees,
the address and port the unit reports, the status, the NAT type, the SSRC) and answers
the units' registration, status, peer-list, device-list, contact, group and location
requests. Names and passwords arrive as digests; it checks them with the digest
constants and password settings the test passes in, which are the units' own.

Not a directory server: one process, no persistence, and only the replies the units
rely on. The test steers it through its command port (see Directory.on_command): drop
or delay replies, propose another name, announce further servers, refuse a peer, ask a
unit to register again, choose the NAT type reported for a contact. A second instance
on another address is the second server of a failover test.

Every datagram it receives and sends is written to the record with its type and its
fields (tag and hex), and every registration with the fields it took."""

import argparse
import fnmatch
import os
import select
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rvcp"))

import nattests  # noqa: E402
import rvcp  # noqa: E402
from corelink import Control, Record, ipv4_text, ipv4_value  # noqa: E402

DEFAULT_PORT = 24308
MASK64 = (1 << 64) - 1
FNV_BASIS = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"

# Requests of the units.
REGISTER, PUBLIC_DEVICES, DEVICES, PEERS, STATUS = 11000, 11005, 11006, 11007, 11008
CREATE_GROUP, GROUP_PASSWORD, RENAME_GROUP, GROUP_LIST = 11001, 11002, 11003, 11004
LOCATION, CONTACT, DELETE_NAME = 11009, 12100, 14002
# Replies.
UNKNOWN, REGISTER_OK, ERROR, DEVICE_LIST, DEVICE_LIST_ERROR = 1000, 1001, 1002, 1010, 1011
PEERS_OK, PEERS_ERROR, DEVICE_STATUS = 1012, 1013, 1014
CREATE_OK, CREATE_ERROR, PASSWORD_OK, PASSWORD_ERROR = 1003, 1004, 1005, 1006
RENAME_OK, RENAME_ERROR, GROUP_LIST_REPLY = 1007, 1008, 1009
LOCATION_ERROR, LOCATION_REPLY, CONTACT_INFO, CONTACT_ERROR = 1015, 1016, 2000, 2001
DELETE_REPLY = 4001
# Result codes.
RC_BAD_GROUP, RC_BAD_PASS, RC_NOT_FOUND = 100, 101, 103
RC_GROUP_REFUSED, RC_PEER_REFUSED, RC_GROUP_PASSWORD = 1000, 1002, 1004

STATUS_UNKNOWN = 0


class Digest:
    """The units' password digest: FNV-1a 64 over the upper-cased text (and the SSRC's
    bytes, lowest first), rendered as 10 characters with the shared constants."""

    def __init__(self, constants):
        self.m1, self.s1, self.m2, self.s2, self.m3, self.offset = constants

    @staticmethod
    def fnv(data, value=FNV_BASIS):
        for byte in data:
            if 0x61 <= byte <= 0x7A:
                byte -= 0x20
            value = ((value ^ byte) * FNV_PRIME) & MASK64
        return value

    @staticmethod
    def text_value(text):
        return Digest.fnv(text.encode("latin-1"))

    @staticmethod
    def with_ssrc(value, ssrc):
        return Digest.fnv(struct.pack("<I", ssrc), value)

    def _mix(self, word):
        word = (word * self.m1) & 0xFFFFFFFF
        word ^= word >> self.s1
        word = (word * self.m2) & 0xFFFFFFFF
        word ^= word >> self.s2
        return (word * self.m3) & 0xFFFFFFFF

    def render(self, value):
        low, high = self._mix(value & 0xFFFFFFFF), self._mix(value >> 32)
        offset = (low >> 28) * self.offset
        middle = (((low << 32) | high) >> 30) & 0xFFFFFFFF
        first = "".join(ALPHABET[(offset + ((high >> (6 * k)) & 63)) % 62] for k in range(5))
        second = "".join(ALPHABET[(offset + ((middle >> (6 * k)) & 63)) % 62] for k in range(5))
        return first + second


def text_of(data):
    """A text field: the bytes up to the first NUL (the whole field when there is none)."""
    return data.split(b"\0", 1)[0].decode("latin-1")


class Request:
    """One received datagram: header and fields by tag (the first of each tag)."""

    def __init__(self, header, fields, source):
        self.type, self.ssrc = header["type"], header["ssrc"]
        self.source = source
        self.fields = {}
        for tag, data in fields:
            self.fields.setdefault(tag, data)

    def has(self, tag):
        return tag in self.fields

    def text(self, tag, default=""):
        return text_of(self.fields[tag]) if tag in self.fields else default

    def number(self, tag, default=0):
        data = self.fields.get(tag)
        if data is None or len(data) not in (1, 2, 4, 8):
            return default
        return int.from_bytes(data, "big")


class Registration:
    def __init__(self, name, group):
        self.name, self.group = name, group
        self.ip = self.port = 0              # public address as seen
        self.local_ip = self.local_port = 0  # as reported (IP, PT)
        self.status, self.nat, self.ssrc, self.id = 1, 0, 0, 0
        self.version, self.publish, self.steal = 0, 1, 0
        self.watch = []                      # [(name, group)] in the order sent
        self.replace_watch = False           # a device list was asked for: its page replaces the watch
        self.transaction = 0


class Group:
    def __init__(self, name, value, admin_value=None):
        self.name, self.value = name, value
        self.admin_value = admin_value if admin_value is not None else value


class Directory:
    def __init__(self, args):
        self.args = args
        self.record = Record(args.record)
        self.control = Control(args.control)
        self.constant = int(args.scramble_constant, 0)
        self.digest = Digest([int(v, 0) for v in args.digest_constants.split(",")])
        self.server_password = args.server_password
        self.max_records = args.max_records
        self.groups = {}
        for item in args.group:
            name, _, password = item.partition("=")
            self.add_group(name, password)
        self.registrations = {}   # (name, group) -> Registration
        self.locations = {}       # address -> (lat, lon, country, abbreviation, region, city)
        self.contacts = {}        # (name, group) -> Registration of a unit that never registers
        self.nat_for = {}         # name -> NAT type reported for its contact
        self.drops = {}           # type or "all" -> remaining count (-1: without end)
        self.delays = {}          # type or "all" -> seconds
        self.pending = []         # (due, datagram, destination)
        self.proposed = None
        self.reply_ssrc = 0
        self.servers = args.servers
        self.refused_peers = set()
        self.refused_groups = {}  # group -> code
        host, _, port = args.listen.partition(":")
        self.address = (host, int(port or DEFAULT_PORT))
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(self.address)
        self.nat = nattests.NatTests(self, host, args.nat_second,
                                     [int(p) for p in args.nat_ports.split(",")])

    def log(self, text):
        print("directory: " + text, flush=True)
        self.record.write(event="log", text=text)

    def add_group(self, name, password, admin=None):
        self.groups[name.lower()] = Group(
            name, Digest.text_value(password), Digest.text_value(admin) if admin is not None else None)

    def group(self, name):
        return self.groups.get(name.lower())

    # ---- sending
    def send(self, msg_type, fields, destination, request_type=None, ssrc=None, via=None):
        datagram = rvcp.write(msg_type, ssrc if ssrc is not None else self.reply_ssrc, fields,
                              self.constant)
        delay = self.delays.get(request_type, self.delays.get("all", 0.0))
        entry = {"event": "tx", "type": msg_type, "ip": ipv4_value(destination[0]),
                 "port": destination[1], "length": len(datagram)}
        entry.update(("f_" + tag, data.hex()) for tag, data in rvcp.read(datagram, self.constant)[1])
        self.record.write(**entry)
        if delay > 0:
            self.pending.append((time.monotonic() + delay, datagram, destination))
        else:
            (via or self.sock).sendto(datagram, destination)

    def error(self, msg_type, code, text, request):
        self.send(msg_type, [rvcp.u16("RC", code), rvcp.field("MS", text)], request.source, request.type)

    # ---- receiving
    def parse(self, data, source, at=None):
        """A received datagram recorded (with the test address it came to, if any); the
        request, or None when it is no datagram."""
        parsed = rvcp.read(data, self.constant)
        if parsed is None:
            self.record.write(event="rx-other", ip=ipv4_value(source[0]), port=source[1], length=len(data))
            return None
        request = Request(parsed[0], parsed[1], source)
        entry = {"event": "rx", "type": request.type, "ip": ipv4_value(source[0]), "port": source[1],
                 "ssrc": request.ssrc, "length": len(data)}
        if at is not None:
            entry.update(to_ip=ipv4_value(at[0]), to_port=at[1])
        entry.update(("f_" + tag, value.hex()) for tag, value in parsed[1])
        self.record.write(**entry)
        return request

    def on_datagram(self):
        data, source = self.sock.recvfrom(65535)
        request = self.parse(data, source)
        if request is None:
            return
        if self.dropping(request.type):
            self.record.write(event="dropped", type=request.type)
            return
        self.reply_ssrc = request.ssrc
        handler = HANDLERS.get(request.type)
        if handler is None:
            self.log("no answer to type %d" % request.type)
            return
        handler(self, request)

    def dropping(self, msg_type):
        for key in (msg_type, "all"):
            left = self.drops.get(key, 0)
            if left != 0:
                if left > 0:
                    self.drops[key] = left - 1
                return True
        return False

    def sender(self, request):
        """The registration of the unit that sent the request (by SSRC and address)."""
        for reg in self.registrations.values():
            if reg.ssrc == request.ssrc and (reg.ip, reg.port) == (ipv4_value(request.source[0]), request.source[1]):
                return reg
        return None

    def digest_ok(self, rendered, value, ssrc):
        return rendered == self.digest.render(Digest.with_ssrc(value, ssrc))

    # ---- registration
    def on_register(self, request):
        name, group_name = request.text("DN"), request.text("GN")
        pw, ph = request.text("PW"), request.text("PH")
        pw_ok = self.digest_ok(pw, Digest.text_value(self.server_password), request.ssrc)
        group = self.group(group_name)
        ph_ok = group is not None and self.digest_ok(ph, group.value, request.ssrc)
        self.record.write(event="register", id=request.number("ID"), vr=request.number("VR"), pw=pw,
                          pw_ok=pw_ok, dn=name, gn=group_name, ph=ph, ph_ok=ph_ok,
                          pb=request.number("PB"), ip=request.number("IP"), pt=request.number("PT"),
                          tn=request.number("TN", -1), src_ip=ipv4_value(request.source[0]),
                          src_port=request.source[1], ssrc=request.ssrc,
                          dn_hex=request.fields.get("DN", b"").hex())
        if not pw_ok:
            return self.error(ERROR, RC_BAD_PASS, "Wrong server password", request)
        if group is None:
            return self.error(ERROR, RC_BAD_GROUP, "Unknown group %s" % group_name, request)
        if not ph_ok:
            return self.error(ERROR, RC_BAD_PASS, "Wrong password for group %s" % group_name, request)
        source = (ipv4_value(request.source[0]), request.source[1])
        granted = self.proposed or name
        self.proposed = None
        held = self.registrations.get((granted.lower(), group.name.lower()))
        if held is not None and (held.ip, held.port) != source and request.number("TN") != 1:
            granted = self.free_name(granted, group.name)
        old = self.registrations.get((granted.lower(), group.name.lower()))
        # One registration per unit: a unit that registers again (after a restart, with
        # another name) replaces what it registered before.
        for key, reg in list(self.registrations.items()):
            if (reg.ip, reg.port) == source:
                del self.registrations[key]
        reg = Registration(granted, group.name)
        reg.ip, reg.port = source
        reg.local_ip, reg.local_port = request.number("IP"), request.number("PT")
        reg.ssrc, reg.id, reg.version = request.ssrc, request.number("ID"), request.number("VR")
        reg.publish, reg.steal = request.number("PB", 1), request.number("TN")
        if old is not None and (old.ip, old.port) == source:
            reg.nat, reg.status = old.nat, old.status
        reg.nat = self.nat_for.get(granted, reg.nat)
        self.registrations[(granted.lower(), group.name.lower())] = reg
        self.log("registered %s@%s from %s:%d" % (granted, group.name, request.source[0], request.source[1]))
        self.send(REGISTER_OK, [rvcp.field("GN", group.name), rvcp.field("DN", granted),
                                rvcp.field("SL", self.servers), rvcp.u32("IP", source[0]),
                                rvcp.u16("PT", source[1])], request.source, request.type)

    def free_name(self, name, group):
        for n in range(2, 100):
            candidate = "%s-%d" % (name, n)
            if (candidate.lower(), group.lower()) not in self.registrations:
                return candidate
        return name

    def registered_sender(self, request):
        reg = self.sender(request)
        if reg is None:
            self.send(UNKNOWN, [rvcp.field("MS", "Registration required")], request.source, request.type)
        return reg

    # ---- status and peer lists
    def on_status(self, request):
        reg = self.registered_sender(request)
        if reg is None:
            return
        if request.has("ST"):
            reg.status = request.number("ST")
        statuses = bytes(self.status_of(name, group) for name, group in reg.watch)
        self.send(DEVICE_STATUS, [rvcp.u32("TI", reg.transaction), rvcp.u16("N_", len(reg.watch)),
                                  rvcp.u16("MX", self.max_records), rvcp.field("SL", statuses + b"\0")],
                  request.source, request.type)

    def status_of(self, name, group):
        reg = self.registrations.get((name.lower(), group.lower()))
        return reg.status if reg is not None else STATUS_UNKNOWN

    def on_peers(self, request):
        reg = self.registered_sender(request)
        if reg is None:
            return
        transaction = request.number("TI")
        text = request.text("PL")
        reg.transaction = transaction
        if text.startswith("~*"):
            text = text[2:]
            reg.replace_watch = True
        if reg.replace_watch:
            reg.watch = []
            reg.replace_watch = False
        for piece in text.split("+"):
            if not piece:
                continue
            head, _, names = piece.partition(",")
            group_name, _, rendered = head.partition("|")
            group = self.group(group_name)
            if group is None or not self.digest_ok(rendered, group.value, request.ssrc):
                code = RC_GROUP_REFUSED if group is None else RC_GROUP_PASSWORD
                return self.send(PEERS_ERROR, [rvcp.u32("TI", transaction), rvcp.u16("RC", code),
                                               rvcp.field("MS", "%s:refused" % group_name)],
                                 request.source, request.type)
            if group_name.lower() in self.refused_groups:
                code = self.refused_groups[group_name.lower()]
                return self.send(PEERS_ERROR, [rvcp.u32("TI", transaction), rvcp.u16("RC", code),
                                               rvcp.field("MS", "%s:refused" % group_name)],
                                 request.source, request.type)
            for name in names.split(","):
                if not name:
                    continue
                if (name.lower(), group_name.lower()) in self.refused_peers:
                    return self.send(PEERS_ERROR, [rvcp.u32("TI", transaction), rvcp.u16("RC", RC_PEER_REFUSED),
                                                   rvcp.field("MS", "%s@%s:refused" % (name, group_name))],
                                     request.source, request.type)
                reg.watch.append((name, group_name))
        self.record.write(event="watch", name=reg.name, ti=transaction,
                          peers=",".join("%s@%s" % p for p in reg.watch))
        self.send(PEERS_OK, [rvcp.u32("TI", transaction)], request.source, request.type)

    def on_devices(self, request):
        group_name = request.text("GN")
        group = self.group(group_name)
        reg = self.sender(request)
        if reg is not None:
            reg.replace_watch = True
        if request.type == DEVICES and (group is None or not self.digest_ok(request.text("PH"), group.value, request.ssrc)):
            return self.error(DEVICE_LIST_ERROR, RC_BAD_GROUP if group is None else RC_BAD_PASS,
                              "No access to group %s" % group_name, request)
        pattern = request.text("DW") or "*"
        names = sorted((reg.name for reg in self.registrations.values()
                        if reg.group.lower() == group_name.lower() and reg.publish
                        and fnmatch.fnmatchcase(reg.name.lower(), pattern.lower())), key=str.lower)
        index = request.number("IX")
        page = names[index * self.max_records:(index + 1) * self.max_records]
        text = "#" + "".join(n + "&" for n in page)[:-1] if page else ""
        self.send(DEVICE_LIST, [rvcp.u32("IX", index), rvcp.u32("TR", len(page)), rvcp.u32("MR", self.max_records),
                                rvcp.field("DL", text)], request.source, request.type)

    # ---- contacts
    def on_contact(self, request):
        name, group_name = request.text("DN"), request.text("GN")
        key = (name.lower(), group_name.lower())
        reg = self.registrations.get(key) or self.contacts.get(key)
        if reg is None:
            return self.error(CONTACT_ERROR, RC_NOT_FOUND, "%s@%s not found" % (name, group_name), request)
        nat = self.nat_for.get(reg.name, reg.nat)
        self.send(CONTACT_INFO, [rvcp.u32("IP", reg.ip), rvcp.u16("PT", reg.port), rvcp.u32("I2", reg.local_ip),
                                 rvcp.u16("P2", reg.local_port), rvcp.field("ST", bytes([reg.status & 0xFF])),
                                 rvcp.u32("NT", nat), rvcp.field("GN", reg.group), rvcp.field("DN", reg.name)],
                  request.source, request.type, ssrc=reg.ssrc or request.ssrc)

    # ---- groups
    def on_create_group(self, request):
        name = request.text("GN")
        if self.group(name) is not None:
            return self.send(CREATE_ERROR, [], request.source, request.type)
        self.groups[name.lower()] = Group(name, request.number("JP"), request.number("AP"))
        self.record.write(event="group", name=name, jp=request.number("JP"), ap=request.number("AP"))
        self.send(CREATE_OK, [], request.source, request.type)

    def on_group_password(self, request):
        group = self.group(request.text("GN"))
        if group is None or not self.digest_ok(request.text("OP"), group.admin_value, request.ssrc):
            return self.error(PASSWORD_ERROR, RC_BAD_GROUP if group is None else RC_BAD_PASS,
                              "Group password not changed", request)
        group.value, group.admin_value = request.number("JP"), request.number("AP")
        self.record.write(event="group", name=group.name, jp=group.value, ap=group.admin_value)
        self.send(PASSWORD_OK, [], request.source, request.type)

    def on_rename_group(self, request):
        old, new = request.text("ON"), request.text("GN")
        group = self.group(old)
        if group is None or self.group(new) is not None or not self.digest_ok(
                request.text("OP"), group.admin_value, request.ssrc):
            return self.error(RENAME_ERROR, RC_BAD_GROUP if group is None else RC_BAD_PASS,
                              "Group not renamed", request)
        del self.groups[old.lower()]
        group.name = new
        self.groups[new.lower()] = group
        self.record.write(event="group", name=new, old=old)
        self.send(RENAME_OK, [], request.source, request.type)

    def on_group_list(self, request):
        pattern = request.text("GW") or "*"
        names = sorted((g.name for g in self.groups.values()
                        if fnmatch.fnmatchcase(g.name.lower(), pattern.lower())), key=str.lower)
        index = request.number("IX")
        page = names[index * self.max_records:(index + 1) * self.max_records]
        text = "#" + "&".join(page) if page else ""
        self.send(GROUP_LIST_REPLY, [rvcp.u32("IX", index), rvcp.u32("TR", len(page)),
                                     rvcp.u32("MR", self.max_records), rvcp.field("GL", text)],
                  request.source, request.type)

    def on_delete_name(self, request):
        name, group_name = request.text("DN"), request.text("GN")
        group = self.group(group_name)
        ok = group is not None and request.text("PW") == self.digest.render(group.value)
        removed = ok and self.registrations.pop((name.lower(), group_name.lower()), None) is not None
        self.record.write(event="delete", name=name, group=group_name, ok=ok, removed=removed)
        self.send(DELETE_REPLY, [rvcp.u16("RC", 1 if removed else RC_NOT_FOUND),
                                 rvcp.field("MS", "deleted" if removed else "not deleted")],
                  request.source, request.type)

    # ---- location
    def on_location(self, request):
        address = request.number("IP")
        place = self.locations.get(address)
        if place is None:
            return self.error(LOCATION_ERROR, RC_NOT_FOUND, "No location for %s" % ipv4_text(address), request)
        fields = [rvcp.u32("IP", address)]
        fields += [rvcp.field(tag, value) for tag, value in zip(("LT", "LG", "CO", "CA", "RG", "CT"), place)]
        self.send(LOCATION_REPLY, fields, request.source, request.type)

    # ---- the test's commands
    def on_command(self, words):
        """drop TYPE|all COUNT (-1 without end, 0 stops) · delay TYPE|all MS ·
        propose NAME · servers TEXT (SL of REGISTER_OK, "-" for none) ·
        refuse NAME GROUP · refuse-group GROUP CODE · nat NAME TYPE · status NAME GROUP VALUE ·
        require-registration NAME GROUP (answers 1000 and forgets the unit) ·
        forget NAME GROUP · group NAME PASSWORD [ADMIN] ·
        peer NAME GROUP IP PORT LOCALIP LOCALPORT STATUS NAT (a unit that never registers) ·
        location IP LAT LON COUNTRY ABBR REGION CITY (texts with '_' for spaces) ·
        nat-scenario PING1 PING2 TEST (see nattests)"""
        command, args = words[0], words[1:]
        key = lambda t: "all" if t == "all" else int(t)  # noqa: E731
        if command == "drop":
            self.drops[key(args[0])] = int(args[1])
        elif command == "delay":
            self.delays[key(args[0])] = int(args[1]) / 1000.0
        elif command == "propose":
            self.proposed = args[0]
        elif command == "servers":
            self.servers = "" if args[0] == "-" else args[0]
        elif command == "refuse":
            self.refused_peers.add((args[0].lower(), args[1].lower()))
        elif command == "refuse-group":
            self.refused_groups[args[0].lower()] = int(args[1])
        elif command == "nat":
            self.nat_for[args[0]] = int(args[1])
        elif command == "status":
            self.registrations[(args[0].lower(), args[1].lower())].status = int(args[2])
        elif command in ("require-registration", "forget"):
            reg = self.registrations.pop((args[0].lower(), args[1].lower()), None)
            if reg is None:
                return False
            if command == "require-registration":
                self.send(UNKNOWN, [rvcp.field("MS", "Registration required")],
                          (ipv4_text(reg.ip), reg.port), ssrc=reg.ssrc)
        elif command == "group":
            self.add_group(args[0], args[1], args[2] if len(args) > 2 else None)
        elif command == "peer":
            reg = Registration(args[0], args[1])
            reg.ip, reg.port, reg.local_ip = ipv4_value(args[2]), int(args[3]), ipv4_value(args[4])
            reg.local_port, reg.status, reg.nat = int(args[5]), int(args[6]), int(args[7])
            self.registrations[(args[0].lower(), args[1].lower())] = reg
        elif command == "nat-scenario":
            if not self.nat.scenario(args):
                return False
        elif command == "location":
            self.locations[ipv4_value(args[0])] = tuple(a.replace("_", " ") for a in args[1:7])
        else:
            return False
        self.record.write(event="command", text=" ".join(words))
        return True

    def run(self):
        self.log("listening on %s:%d" % self.address)
        self.log("ready")
        while True:
            sources = [self.sock] + list(self.nat.sockets) + ([self.control] if self.control.sock else [])
            wait = None
            if self.pending:
                wait = max(0.0, min(p[0] for p in self.pending) - time.monotonic())
            readable, _, _ = select.select(sources, [], [], wait)
            for source in readable:
                if source is self.sock:
                    self.on_datagram()
                elif source in self.nat.sockets:
                    self.nat.on_test_socket(source)
                else:
                    self.control.serve(None, self.on_command)
            now = time.monotonic()
            for item in [p for p in self.pending if p[0] <= now]:
                self.pending.remove(item)
                self.sock.sendto(item[1], item[2])


HANDLERS = {
    REGISTER: Directory.on_register, STATUS: Directory.on_status, PEERS: Directory.on_peers,
    DEVICES: Directory.on_devices, PUBLIC_DEVICES: Directory.on_devices, CONTACT: Directory.on_contact,
    CREATE_GROUP: Directory.on_create_group, GROUP_PASSWORD: Directory.on_group_password,
    RENAME_GROUP: Directory.on_rename_group, GROUP_LIST: Directory.on_group_list,
    DELETE_NAME: Directory.on_delete_name, LOCATION: Directory.on_location,
}
HANDLERS.update({t: (lambda name: lambda self, request: getattr(self.nat, name)(request))(name)
                 for t, name in nattests.handlers().items()})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--record", help="JSON-lines record of what was received and sent")
    parser.add_argument("--control", type=int, default=0, help="command port on 127.0.0.1")
    parser.add_argument("--listen", required=True, help="address[:port] (port 24308 by default)")
    parser.add_argument("--scramble-constant", required=True, help="the datagram scrambler's constant")
    parser.add_argument("--digest-constants", required=True,
                        help="m1,s1,m2,s2,m3,offset of the digest's rendering")
    parser.add_argument("--server-password", required=True, help="the units' directory password")
    parser.add_argument("--group", action="append", default=[], help="NAME=PASSWORD of a known group")
    parser.add_argument("--servers", default="", help="SL text of REGISTER_OK")
    parser.add_argument("--nat-second", default="",
                        help="second test address of NAT detection (none: no test sockets)")
    parser.add_argument("--nat-ports", default="24310,24311,24312,24313",
                        help="P1,P2,P3,P4: the first address's test ports P1..P2, the second's P3..P4")
    parser.add_argument("--max-records", type=int, default=20, help="entries of a list page (MR)")
    return Directory(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
