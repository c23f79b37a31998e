#!/usr/bin/python3
"""An independent model of the Serial3 record stream and of the phonebook file.

  items OUT JSON      writes items: [tag,"t",text] (text + NUL), [tag,"n",int32],
                      [tag,"m"] (marker), [tag,"x",hex] (raw data), ["raw",hex] (bytes
                      as they stand, for damaged streams)
  dump FILE           one line an item: "tag length hexdata"; "rest N" for N bytes
                      after the last whole item
  phonebook OUT JSON  records of the phonebook file from a list of objects (name,
                      group, nickname, password, protocol, panic, redial, codec, minbr,
                      maxbr, mindb, maxdb; "omit": [tags], "nobegin", "noend") or
                      {"raw": hex}
  readbook FILE       one line an entry: name|group|nickname|password|protocol|panic|
                      redial|codec|minbr|maxbr|mindb|maxdb, as the records stand
"""
import json
import struct
import sys

HEADER = struct.Struct("<iI")


def item(tag, data):
    return HEADER.pack(len(data), tag) + data


def encode_items(items):
    out = b""
    for it in items:
        if it[0] == "raw":
            out += bytes.fromhex(it[1])
            continue
        tag, kind = it[0], it[1]
        if kind == "t":
            out += item(tag, it[2].encode("latin-1") + b"\0")
        elif kind == "n":
            out += item(tag, struct.pack("<i", it[2]))
        elif kind == "m":
            out += item(tag, b"")
        elif kind == "x":
            out += item(tag, bytes.fromhex(it[2]))
    return out


def split(data):
    at, items = 0, []
    while len(data) - at >= 8:
        length, tag = HEADER.unpack_from(data, at)
        if length < 0 or at + 8 + length > len(data):
            break
        items.append((tag, data[at + 8:at + 8 + length]))
        at += 8 + length
    return items, len(data) - at


FIELDS = [(3, "name", "t", ""), (4, "group", "t", ""), (5, "nickname", "t", ""),
          (6, "password", "t", ""), (7, "protocol", "n", 0), (8, "panic", "n", 0),
          (9, "redial", "n", -1), (10, "codec", "n", -1), (11, "minbr", "n", 0),
          (12, "maxbr", "n", 0), (13, "mindb", "n", 0), (14, "maxdb", "n", 0)]


def phonebook(records):
    items = []
    for r in records:
        if "raw" in r:
            items.append(["raw", r["raw"]])
            continue
        omit = r.get("omit", [])
        if not r.get("nobegin"):
            items.append([1, "m"])
        for tag, key, kind, default in FIELDS:
            if tag not in omit:
                items.append([tag, kind, r.get(key, default)])
        if not r.get("noend"):
            items.append([2, "m"])
    return encode_items(items)


def readbook(data):
    items, rest = split(data)
    lines, work = [], {}
    for tag, d in items:
        if tag == 1:
            work = {}
        elif 3 <= tag <= 6:
            work[tag] = d.split(b"\0", 1)[0].decode("latin-1")
        elif 7 <= tag <= 14:
            work[tag] = str(struct.unpack("<i", d)[0])
        elif tag == 2:
            lines.append("|".join(work.get(t, "?") for t in range(3, 15)))
    if rest:
        lines.append("rest %d" % rest)
    return lines


def main():
    cmd = sys.argv[1]
    if cmd == "items":
        open(sys.argv[2], "wb").write(encode_items(json.loads(sys.argv[3])))
    elif cmd == "phonebook":
        open(sys.argv[2], "wb").write(phonebook(json.loads(sys.argv[3])))
    elif cmd == "dump":
        items, rest = split(open(sys.argv[2], "rb").read())
        for tag, d in items:
            print(tag, len(d), d.hex())
        if rest:
            print("rest", rest)
    elif cmd == "readbook":
        for line in readbook(open(sys.argv[2], "rb").read()):
            print(line)


if __name__ == "__main__":
    main()
