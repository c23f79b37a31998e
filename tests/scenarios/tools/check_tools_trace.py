#!/usr/bin/env python3
"""Reads an `strace -f` log of the tools' scenarios: every file a task created, wrote,
renamed or removed lies under a unit root (a temporary folder of the tests) or the build
tree, and every signal went to a task of the trace. Prints each finding; exit status 1
when there was one. Usage: check_tools_trace.py LOG BUILD_DIR"""
import re
import sys

LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()(.*)$")
PATH = re.compile(r'"((?:[^"\\]|\\.)*)"')
RESULT = re.compile(r"\)\s+=\s+(-?\d+)")
# The tests' own temporary folders (unit roots, the update archives they make) and the
# files every program may write.
ALLOWED = ("/tmp/orvane-test-", "/tmp/orvane-tools-", "/tmp/qn-update-archive-", "/dev/null", "/dev/tty", "/dev/pts/",
           "/dev/ptmx", "/proc/", "/dev/shm/")


def main():
    log, build = sys.argv[1], sys.argv[2].rstrip("/") + "/"
    tasks = set()
    findings = []
    pending = {}
    with open(log, errors="replace") as f:
        lines = f.read().splitlines()
    for raw in lines:
        m = LINE.match(raw)
        if m:
            tasks.add(int(m.group(1)))
    for raw in lines:
        m = LINE.match(raw)
        if not m:
            continue
        pid, resumed, name, rest = int(m.group(1)), m.group(2), m.group(3), m.group(4)
        if rest.endswith("<unfinished ...>"):
            pending[pid] = (name, rest)
            continue
        if resumed:
            name, before = pending.pop(pid, (resumed, ""))
            rest = before.replace("<unfinished ...>", "") + rest
        result = RESULT.search(rest)
        ok = result is not None and int(result.group(1)) >= 0
        if name in ("kill", "tkill", "tgkill"):
            target = int(rest.split(",")[0].strip() or 0) if name != "tgkill" else \
                int(rest.split(",")[1].strip() or 0)
            signal = rest.split(",")[-1].split(")")[0].strip()
            if signal == "0":
                continue
            if target <= 0 or target not in tasks:
                findings.append("signal outside the unit: " + raw)
            continue
        if not ok:
            continue
        paths = PATH.findall(rest)
        if name in ("openat", "open", "creat"):
            flags = rest
            if not any(f in flags for f in ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC")) and name != "creat":
                continue
            touched = paths[:1]
        elif name in ("rename", "renameat", "renameat2", "unlink", "unlinkat", "mkdir", "mkdirat",
                      "rmdir", "truncate", "symlink", "symlinkat", "link", "linkat"):
            touched = paths
        else:
            continue
        for p in touched:
            if not p.startswith("/"):
                continue  # relative to a working folder under the roots or the build tree
            if p.startswith(build) or p.startswith(ALLOWED):
                continue
            findings.append("written outside the unit: " + raw)
    for finding in findings[:50]:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
