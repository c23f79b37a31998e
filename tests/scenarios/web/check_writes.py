#!/usr/bin/env python3
"""Reads a trace of `strace -f -y` over the calls that create, change or remove files and
prints every path written outside the allowed folders; exit status 1 when there is one.
Usage: check_writes.py <trace> <allowed folder>... (a folder ending in "*": every path
that begins with the text before it)
Opens count when they write (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC) and succeeded; their
path is the one strace decoded for the descriptor returned. The other calls' paths are
taken as given when absolute, else joined to the folder strace decoded for their
directory descriptor (AT_FDCWD included), or, for the calls without one, to the task's
working directory as its last decoded AT_FDCWD showed it. Devices, /proc, pipes and
sockets are allowed."""
import os
import re
import sys

WRITING = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC")
CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)(?:<([^>]*)>)?")
DIRFD = re.compile(r'(AT_FDCWD|\d+)<([^>]*)>,\s*"((?:[^"\\]|\\.)*)"')
PLAIN = re.compile(r'"((?:[^"\\]|\\.)*)"')
ALWAYS = ("/dev/", "/proc/", "/sys/fs/cgroup/")


CWD = re.compile(r"AT_FDCWD<([^>]*)>")


def paths_of(name, args, returned, cwd):
    if name in ("openat", "open", "creat"):
        if name != "creat" and not WRITING.search(args):
            return []
        return [returned] if returned else []
    found = [os.path.join(d, p) for _, d, p in DIRFD.findall(args)]
    if found:
        return found
    return [p if p.startswith("/") else os.path.join(cwd, p) if cwd else
            "(working directory unknown) " + p for p in PLAIN.findall(args)]


def main():
    trace = sys.argv[1]
    allowed = [a[:-1] if a.endswith("*") else os.path.join(a, "") for a in sys.argv[2:]]
    outside = set()
    cwds = {}
    with open(trace, errors="replace") as lines:
        for line in lines:
            m = CALL.match(line)
            if not m:
                continue
            pid = line.split(None, 1)[0]
            seen = CWD.search(line)
            if seen:
                cwds[pid] = seen.group(1)
            if int(m.group(3)) < 0:
                continue
            for path in paths_of(m.group(1), m.group(2), m.group(4), cwds.get(pid)):
                path = os.path.normpath(path)
                if path.startswith(("pipe:", "socket:", "anon_inode:")):
                    continue
                if any(path.startswith(a) or path + "/" == a for a in allowed) or path.startswith(ALWAYS):
                    continue
                outside.add(m.group(1) + " " + path)
    for entry in sorted(outside):
        print(entry)
    return 1 if outside else 0


if __name__ == "__main__":
    sys.exit(main())
