#!/usr/bin/env python3
"""An independent model of dovuvez.conf, the configuration record: 920 bytes,
little-endian, written from the record's field table with the struct module.

  record_model.py default OUT [LINEGAIN]   the factory record
  record_model.py read IN OUT [LINEGAIN]   what reading IN leaves in memory
                                           ("missing" for no file)
  record_model.py length VERSION           the length of a record of that version
  record_model.py fields FILE              one "name=value" line per field
  record_model.py make OUT VERSION [name=value ...]
                                           a record of that version from the
                                           default with the fields changed
"""
import struct
import sys

SIZE = 920
VERSION = 37

# name, offset, struct format ('Ns' for texts and blocks)
FIELDS = [
    ("version", 0, "<I"), ("PASSWD", 4, "31s"), ("TIMEZONE", 35, "<h"), ("DEVNAME", 37, "31s"),
    ("NTPSERVER", 68, "31s"), ("TAVIXGROUP", 99, "31s"), ("SCREENTIMO", 130, "<I"),
    ("TAVIXSERVER", 134, "51s"), ("AUTOANSWER", 185, "<I"), ("SOUNDS", 189, "<I"),
    ("TAVIXPASSWD", 193, "31s"), ("PUSHPORT", 224, "<I"), ("SIPSERVER", 228, "51s"),
    ("STREAMIFC", 279, "<B"), ("TAVIXLISTEN", 280, "<H"), ("sPPINPUT", 282, "8s"),
    ("sPPOUTPUT", 290, "8s"), ("VISIBILITY", 298, "<B"), ("SIPUSER", 299, "51s"),
    ("SIPPASSWD", 350, "51s"), ("SIPPORT", 401, "<H"), ("AUTOREDIAL", 403, "<H"),
    ("CONTRAST", 405, "<H"), ("WIZARD", 407, "<H"), ("ROUTING", 409, "<B"),
    ("INLEVELL", 410, "<B"), ("INLEVELR", 411, "<B"), ("MICINGAINL", 412, "<b"),
    ("MICINGAINR", 413, "<b"), ("INSRC", 414, "<B"), ("UMTSCTRY", 415, "<H"),
    ("UMTSDIALN", 417, "21s"), ("UMTSPIN", 438, "21s"), ("UMTSPROTO", 459, "<H"),
    ("UMTSACCNAM", 461, "21s"), ("UMTSACCPWD", 482, "21s"), ("UMTSACCURL", 503, "61s"),
    ("ETH0DNS", 564, "<I"), ("ETH1DNS", 568, "<I"), ("sENCMODE", 572, "<I"),
    ("TXMODE", 576, "<B"), ("sMINBR", 577, "<I"), ("sMAXBR", 581, "<I"),
    ("V62", 585, "<I"), ("V63", 589, "<I"), ("V64", 593, "<I"), ("V65", 597, "<I"),
    ("V68", 601, "<I"), ("V69", 605, "<I"), ("V70", 609, "<I"), ("V71", 613, "<I"),
    ("V72", 617, "<I"), ("V73", 621, "<I"), ("V74", 625, "<I"), ("V75", 629, "<I"),
    ("V66", 633, "<I"), ("V67", 637, "<I"), ("sPROFILE", 641, "<H"), ("MCASTTTL", 643, "<H"),
    ("WIFIPROTO", 645, "<B"), ("WIFIESSID", 646, "35s"), ("WIFIKEY", 681, "65s"),
    ("GPIOSRC1", 746, "31s"), ("GPIOSRC2", 777, "31s"), ("TLXMT", 808, "<i"),
    ("TLRCV", 812, "<i"), ("LAYER2PT", 816, "<h"), ("TLSRCNAME", 818, "17s"),
    ("BADTHRESH", 835, "<h"), ("DEFSTATUS", 837, "<H"), ("HTTPPORT", 839, "<i"),
    ("RECIRTP1", 843, "<B"), ("RECIRTP2", 844, "<B"), ("RECIRTP3", 845, "<B"),
    ("AESMODE", 846, "<B"), ("LINEINGAINL", 847, "<B"), ("LINEINGAINR", 848, "<B"),
    ("V89", 849, "<B"), ("V90", 850, "<B"), ("TLDSTNAME", 851, "17s"),
    ("AUTOBACKF", 868, "<B"), ("SIPDOMAIN", 869, "51s"),
]
BY_NAME = {f[0]: f for f in FIELDS}
TEXTS = [f for f in FIELDS if f[2].endswith("s") and f[0] not in ("sPPINPUT", "sPPOUTPUT")]

# The built-in coding profile at index 1 (its id is 2).
PROFILE1 = {"sENCMODE": 0, "sMINBR": 48, "sMAXBR": 64, "V62": 50, "V63": 3, "V64": 2000,
            "V65": 30, "V66": 50, "V67": 50, "V68": 3000, "V69": 0, "V70": 30000, "V71": 0,
            "V72": 50, "V73": 5, "V74": 300, "V75": 50}


def get(rec, name):
    _, off, fmt = BY_NAME[name]
    value = struct.unpack_from(fmt, rec, off)[0]
    if fmt.endswith("s") and name not in ("sPPINPUT", "sPPOUTPUT"):
        return value.split(b"\0", 1)[0].decode("latin-1")
    if isinstance(value, bytes):
        return value.hex()
    return value


def put(rec, name, value):
    _, off, fmt = BY_NAME[name]
    if fmt.endswith("s"):
        width = int(fmt[:-1])
        if isinstance(value, str):
            value = value.encode("latin-1")[: width - 1]
        struct.pack_into(fmt, rec, off, value)
    else:
        struct.pack_into(fmt, rec, off, value)


def empty(rec, name):
    rec[BY_NAME[name][1]] = 0


def default(gain):
    rec = bytearray(SIZE)
    for name, value in [("version", VERSION), ("TIMEZONE", -300), ("DEVNAME", "ORVANE"),
                        ("TAVIXGROUP", "public"), ("SCREENTIMO", 3),
                        ("TAVIXSERVER", "directory.orvane.net"), ("AUTOANSWER", 1),
                        ("SOUNDS", 2), ("TAVIXPASSWD", "lumbra"), ("PUSHPORT", 9150),
                        ("AUTOREDIAL", 10), ("CONTRAST", 19), ("UMTSCTRY", 2),
                        ("ETH0DNS", 0xC0A80001), ("MCASTTTL", 1), ("LAYER2PT", 96),
                        ("BADTHRESH", 10), ("HTTPPORT", 80), ("LINEINGAINL", gain),
                        ("LINEINGAINR", gain), ("V89", 1), ("sPROFILE", 1)]:
        put(rec, name, value)
    for name, value in PROFILE1.items():
        put(rec, name, value)
    return rec


def migrate(rec, version, gain):
    rows = {
        17: lambda: put(rec, "MCASTTTL", 1),
        18: lambda: (put(rec, "WIFIPROTO", 0), empty(rec, "WIFIESSID"), empty(rec, "WIFIKEY")),
        19: lambda: (empty(rec, "GPIOSRC1"), empty(rec, "GPIOSRC2")),
        20: lambda: (put(rec, "TLXMT", 0), put(rec, "TLRCV", 0)),
        21: lambda: put(rec, "LAYER2PT", 96),
        22: lambda: put(rec, "CONTRAST", 19),
        23: lambda: put(rec, "WIZARD", 0),
        24: lambda: put(rec, "WIZARD", 0),
        25: lambda: put(rec, "VISIBILITY", 1) if get(rec, "VISIBILITY") == 2 else None,
        26: lambda: empty(rec, "TLSRCNAME"),
        27: lambda: put(rec, "BADTHRESH", 10),
        28: lambda: put(rec, "DEFSTATUS", 0),
        29: lambda: put(rec, "HTTPPORT", 80),
        30: lambda: (put(rec, "RECIRTP1", 0), put(rec, "RECIRTP2", 0), put(rec, "RECIRTP3", 0)),
        31: lambda: put(rec, "AESMODE", 0),
        32: lambda: (put(rec, "LINEINGAINL", gain), put(rec, "LINEINGAINR", gain),
                     put(rec, "V89", 1), put(rec, "V90", 0)),
        33: lambda: put(rec, "V90", 0),
        34: lambda: put(rec, "SCREENTIMO", 3) if get(rec, "SCREENTIMO") == 0 else None,
        35: lambda: (empty(rec, "TLDSTNAME"),
                     put(rec, "TXMODE", 0) if get(rec, "sENCMODE") in (9, 10, 11) else None,
                     put(rec, "AUTOBACKF", 0)),
        36: lambda: empty(rec, "SIPDOMAIN"),
    }
    for v in range(version, VERSION):
        rows[v]()


# The fields each migration row sets, by the version they first appeared in.
NEW_IN = {18: ["MCASTTTL"], 19: ["WIFIPROTO", "WIFIESSID", "WIFIKEY"],
          20: ["GPIOSRC1", "GPIOSRC2"], 21: ["TLXMT", "TLRCV"], 22: ["LAYER2PT"],
          23: ["CONTRAST"], 24: ["WIZARD"], 27: ["TLSRCNAME"], 28: ["BADTHRESH"],
          29: ["DEFSTATUS"], 30: ["HTTPPORT"], 31: ["RECIRTP1", "RECIRTP2", "RECIRTP3"],
          32: ["AESMODE"], 33: ["LINEINGAINL", "LINEINGAINR", "V89", "V90"],
          36: ["TLDSTNAME", "AUTOBACKF"], 37: ["SIPDOMAIN"]}


def field_end(name):
    _, off, fmt = BY_NAME[name]
    return off + struct.calcsize(fmt)


def version_length(version):
    """The end of the last field a record of this version holds (0: no such version)."""
    if version > 100:
        return 0
    if not 17 <= version <= VERSION:
        return SIZE
    later = {n for v, names in NEW_IN.items() if v > version for n in names}
    return max(field_end(f[0]) for f in FIELDS if f[0] not in later)


def read(data, gain):
    """The record after reading a file's bytes (None: no file)."""
    if data is None or len(data) < 4:
        return default(gain)
    rec = bytearray(SIZE)
    rec[: min(len(data), SIZE)] = data[:SIZE]
    if len(data) < version_length(get(rec, "version")):
        # Whole fields stay, the cut one and those behind take their factory values.
        factory = default(gain)
        for name, off, fmt in FIELDS:
            if field_end(name) > len(data):
                rec[off:field_end(name)] = factory[off:field_end(name)]
    for _, off, fmt in TEXTS:
        rec[off + int(fmt[:-1]) - 1] = 0
    version = get(rec, "version")
    if 17 <= version <= 36:
        migrate(rec, version, gain)
    elif version > 100:
        return default(gain)
    put(rec, "version", VERSION)
    return rec


def parse_value(name, text):
    fmt = BY_NAME[name][2]
    if name in ("sPPINPUT", "sPPOUTPUT"):
        return bytes.fromhex(text)
    return text if fmt.endswith("s") else int(text, 0)


def main(argv):
    cmd = argv[1]
    if cmd == "default":
        open(argv[2], "wb").write(default(int(argv[3]) if len(argv) > 3 else 0))
    elif cmd == "read":
        data = None if argv[2] == "missing" else open(argv[2], "rb").read()
        open(argv[3], "wb").write(read(data, int(argv[4]) if len(argv) > 4 else 0))
    elif cmd == "length":
        print(version_length(int(argv[2])))
    elif cmd == "fields":
        rec = open(argv[2], "rb").read()
        assert len(rec) == SIZE, len(rec)
        for name, _, _ in FIELDS:
            print(f"{name}={get(rec, name)}")
    elif cmd == "make":
        rec = default(0)
        put(rec, "version", int(argv[3]))
        for pair in argv[4:]:
            name, text = pair.split("=", 1)
            put(rec, name, parse_value(name, text))
        open(argv[2], "wb").write(rec)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
