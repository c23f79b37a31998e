#!/usr/bin/env python3
"""Writes the core-link messages of the web client's table test, byte by byte with
struct from their documented bodies (32- and 16-bit integers little-endian, texts ended
by a NUL), independently of the library's message writer. One line per message: its
name, a blank, and its bytes (code first) in hexadecimal."""
import struct
import sys


def text(s):
    return s.encode("latin-1") + b"\0"


def u32(*values):
    return struct.pack("<%dI" % len(values), *values)


def interface(address, netmask, gateway, mac, dhcp, configured, present):
    return struct.pack("<IIIQBBB", address, netmask, gateway, mac, dhcp, configured, present)


MESSAGES = {
    # 14: own public address, own port, server address, server name.
    "registered": struct.pack("<IiHI", 14, 0x0A000005, 5060, 0xC0A80101) + text("dir\nsrv"),
    # 38: four interface records.
    "interfaces": u32(38)
    + interface(0xC0A80005, 0xFFFFFF00, 0xC0A80001, 0x0000A1B2C3D4E5F6, 1, 1, 1)
    + interface(0x0A000005, 0xFF000000, 0, 0x0000112233445566, 0, 1, 0)
    + interface(0, 0, 0, 0, 0, 0, 0)
    + interface(0x0B000001, 0xFFFF0000, 0x0B000002, 0x0000010203040506, 1, 0, 1),
    # 165: the SIP registration status, twice the same.
    "sipStatus": u32(165, 2),
    # 172: the prepared file and its operation.
    "configTransfer": u32(172) + text("/tmp/cfg\x1b.xml") + u32(3),
    # 173: lock, profile, sample rate, rate index, lock changes.
    "aesInfo": struct.pack("<IBBIII", 173, 1, 0, 48000, 2, 7),
    # 28: transmit codec, sample rate, channels, bit rate.
    "txMode": u32(28, 4, 48000, 2, 192000),
    # 29: receive codec, sample rate, channels and a dropped fourth value.
    "rxMode": u32(29, 5, 32000, 1, 99),
    # 27: eight transmit statistics (the seventh, a bit rate, is not kept).
    "txQuality": u32(27, 9, 11, 12, 13, 14, 15, 555, 16),
    # 34: eight receive statistics and the receive bit rate.
    "rxQuality": u32(34, 9, 21, 22, 23, 24, 25, 555, 26, 64000),
    # 116: outputs, inputs.
    "ppStatus": u32(116, 0x0F, 0xA0),
    # 170 sub-code 5: state, device name.
    "serialInstalled": struct.pack("<Ii", 170, 5) + struct.pack("<i", 0) + text("ttyUSB0"),
    # 178: the audio input in use.
    "clockSync": u32(178, 2),
    # 40: notice text, code, time (microseconds since 1601; 2020-01-01 00:00:00 UTC).
    "notice": u32(40) + text("line one\nline <two>") + struct.pack("<IQ", 9, 13222310400000000),
    # 39: call state, protocol, cause, then the peer name for the states that carry one.
    "callIncoming": u32(39, 13, 1, 0) + text("desk<1>"),
    "callConnected": u32(39, 11, 1, 16),
    "callIdleBusy": u32(39, 12, 1, 4),
    "callThruServer": u32(39, 11, 1, 3),
    # 13 cut short: a group name without its NUL.
    "groupsCut": u32(13) + b"abc",
    # 51 with a cut last entry.
    "wifi": u32(51) + text("one") + struct.pack("<hI", 40, 1) + text("two")
    + struct.pack("<hI", 70, 0) + text("cut"),
}

for name, data in MESSAGES.items():
    sys.stdout.write("%s %s\n" % (name, data.hex()))
