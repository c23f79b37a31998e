#!/usr/bin/python3
# Makes and checks configuration transfer files the way another tool would see them:
# the XML file with xml.etree and base64, the archive with zipfile.
#   check-xml FILE SYSTEM NETWORK [PHONEBOOK]   prints "ok" or what differs
#   make-xml OUT DESC=FILE ...                   one <global> element per pair, 76-column lines
#   check-zip FILE NAME=FILE ...                 members in this order, equal to the files
#   make-zip OUT NAME=FILE ...                   deflated members; NAME@=FILE makes NAME
#                                                a symbolic link (Unix mode 0120777)
import base64
import sys
import xml.etree.ElementTree as ET
import zipfile


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_xml(args):
    raw = read(args[0])
    problems = []
    if b"\n" in raw.replace(b"\r\n", b""):
        problems.append("a line end without CR")
    for line in raw.split(b"\r\n"):
        if len(line) > 80:
            problems.append("a line of %d characters" % len(line))
    root = ET.fromstring(raw)
    if root.tag != "configuration":
        problems.append("root " + root.tag)
    names = ["SysConfigV1", "NetworkV1", "BuddyListV1"][: len(args) - 1]
    parts = list(root)
    if [p.get("description") for p in parts] != names:
        problems.append("parts %r" % [p.get("description") for p in parts])
    for part, path in zip(parts, args[1:]):
        if part.tag != "global" or len(part.attrib) != 1:
            problems.append("element " + part.tag)
        text = "".join((part.text or "").split())
        if base64.b64decode(text, validate=True) != read(path):
            problems.append(part.get("description") + " differs from " + path)
    print("ok" if not problems else "; ".join(problems))


def make_xml(args):
    out = ["<configuration>\n"]
    for pair in args[1:]:
        desc, path = pair.split("=", 1)
        encoded = base64.encodebytes(read(path)).decode()
        out.append('  <global description="%s">\n%s  </global>\n' % (desc, encoded))
    out.append("</configuration>\n")
    with open(args[0], "w") as f:
        f.write("".join(out))


def check_zip(args):
    problems = []
    with zipfile.ZipFile(args[0]) as z:
        if z.testzip() is not None:
            problems.append("damaged member")
        pairs = [a.split("=", 1) for a in args[1:]]
        if z.namelist() != [n for n, _ in pairs]:
            problems.append("members %r" % z.namelist())
        for name, path in pairs:
            if name in z.namelist() and z.read(name) != read(path):
                problems.append(name + " differs")
    print("ok" if not problems else "; ".join(problems))


def make_zip(args):
    with zipfile.ZipFile(args[0], "w", zipfile.ZIP_DEFLATED) as z:
        for pair in args[1:]:
            name, path = pair.split("=", 1)
            if name.endswith("@"):
                info = zipfile.ZipInfo(name[:-1])
                info.create_system = 3
                info.external_attr = 0o120777 << 16
                z.writestr(info, read(path))
            else:
                z.writestr(name, read(path))


{"check-xml": check_xml, "make-xml": make_xml, "check-zip": check_zip, "make-zip": make_zip}[sys.argv[1]](sys.argv[2:])
