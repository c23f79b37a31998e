#!/usr/bin/env python3
"""An independent reader and writer of the shared records' byte forms, written from
their field lists with python's struct module: message 25 and 97 bodies, the
version-2 phonebook file, history.conf, the interface records of message 38, the
AES/EBU record of message 173 and the variable items of message 15.

Entries travel as text lines, fields separated by '|':
  phonebook:  name|group|password|nickname|protocol|panic|redial|mode|minbr|maxbr|minbuf|maxbuf
  file v2:    name|group|password|nickname|protocol|panic
  history:    name|group|protocol|direction
Usage: shared_records.py <command> <binary file> [<text file> [<bytes to cut>]]
  encode-* reads the text file and writes the binary file (cut short by the given
  number of bytes); decode-* reads the binary file and prints the lines.
"""
import struct
import sys


def texts(data, pos, n):
    out = []
    for _ in range(n):
        end = data.index(b"\0", pos)
        out.append(data[pos:end].decode("latin-1"))
        pos = end + 1
    return out, pos


def cstr(text):
    return text.encode("latin-1") + b"\0"


def decode_phonebook(data, pos, numbers, minimum):
    lines = []
    while len(data) - pos >= minimum:
        try:
            fields, pos = texts(data, pos, 4)
            size = 4 * numbers
            if len(data) - pos < size:
                raise ValueError
            values = struct.unpack_from("<I%di" % (numbers - 1), data, pos)
            pos += size
        except ValueError:
            lines.append("cut")
            break
        lines.append("|".join(fields + [str(v) for v in values]))
    return lines


def encode_phonebook(lines, numbers):
    out = b""
    for line in lines:
        f = line.split("|")
        out += b"".join(cstr(t) for t in f[:4])
        out += struct.pack("<I%di" % (numbers - 1), *[int(v) for v in f[4:4 + numbers]])
    return out


def decode_97(data):
    lines = []
    pos = 0
    while pos < len(data):
        fields, pos = texts(data, pos, 3)
        lines.append("|".join(fields))
    return lines


def decode_history(data):
    (version,) = struct.unpack_from("<I", data, 0)
    lines = ["version %d" % version]
    pos = 4
    while pos < len(data):
        fields, pos = texts(data, pos, 2)
        protocol, direction = struct.unpack_from("<IB", data, pos)
        pos += 5
        lines.append("|".join(fields + [str(protocol), str(direction)]))
    return lines


def encode_history(lines):
    out = struct.pack("<I", int(lines[0]))
    for line in lines[1:]:
        name, group, protocol, direction = line.split("|")
        out += cstr(name) + cstr(group) + struct.pack("<IB", int(protocol), int(direction))
    return out


def encode_ifc(lines):
    # address|netmask|gateway|mac|dhcp|configured|present, addresses dotted
    def quad(text):
        a, b, c, d = (int(x) for x in text.split("."))
        return (a << 24) | (b << 16) | (c << 8) | d
    out = struct.pack("<I", 38)
    for line in lines:
        f = line.split("|")
        out += struct.pack("<IIIQBBB", quad(f[0]), quad(f[1]), quad(f[2]), int(f[3], 16), int(f[4]),
                           int(f[5]), int(f[6]))
    return out


def decode_items(data):
    (code,) = struct.unpack_from("<I", data, 0)
    lines = ["code %d" % code]
    pos = 4
    while pos < len(data):
        ident, letter = struct.unpack_from("<II", data, pos)
        pos += 8
        letter = chr(letter)
        if letter == "u":
            (value,) = struct.unpack_from("<I", data, pos)
        elif letter == "l":
            (value,) = struct.unpack_from("<i", data, pos)
        else:
            raise SystemExit("unexpected type " + letter)
        pos += 4
        lines.append("%d %s %d" % (ident, letter, value))
    return lines


def main():
    command, binary = sys.argv[1], sys.argv[2]
    if command.startswith("encode"):
        with open(sys.argv[3], encoding="latin-1") as f:
            lines = [line.rstrip("\n") for line in f if line.strip("\n")]
        cut = int(sys.argv[4]) if len(sys.argv) > 4 else 0
        data = {
            "encode-25": lambda: encode_phonebook(lines, 8),
            "encode-v2": lambda: struct.pack("<I", int(lines[0])) + encode_phonebook(lines[1:], 2),
            "encode-history": lambda: encode_history(lines),
            "encode-38": lambda: encode_ifc(lines),
            "encode-173": lambda: struct.pack("<IBBIII", 173, *[int(v) for v in lines[0].split("|")]),
        }[command]()
        with open(binary, "wb") as f:
            f.write(data[:len(data) - cut])
        return
    with open(binary, "rb") as f:
        data = f.read()
    lines = {
        "decode-25": lambda: decode_phonebook(data, 0, 8, 5),
        "decode-97": lambda: decode_97(data),
        "decode-v2": lambda: ["version %d" % struct.unpack_from("<I", data)[0]] + decode_phonebook(data, 4, 2, 1),
        "decode-history": lambda: decode_history(data),
        "decode-15": lambda: decode_items(data),
    }[command]()
    sys.stdout.reconfigure(encoding="latin-1")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
