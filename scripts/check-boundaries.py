#!/usr/bin/env python3
"""Checks the include boundaries of the tree and names every include that breaks one.

- lib/ and platform/ include nothing from app/ or tests/;
- the libraries keep their order: lib/QNFTlib/ includes nothing of lib/graphics/ or
  lib/widgets/, and lib/graphics/ nothing of lib/widgets/;
- a program under app/<process>/ includes only its own folder and app/common/, never
  another program's;
- only platform/ makes the system calls that act on the machine (clock, restart,
  mounts, port I/O, interface and partition changes); the library and the programs
  reach them through the platform layer.

An include is resolved as the compiler would: beside the including file first, then in
the include roots every target has (lib/, app/, the top folder, tests/). Exits 1 with one
line per broken rule, 0 when the tree keeps them all. Usage: check-boundaries.py [TOP]
"""
import os
import re
import sys

# The tree to check: the one this script is in, or the folder given as the argument.
TOP = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else \
    os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOTS = [os.path.join(TOP, d) for d in ("lib", "app", "", "tests")]
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Calls that change the machine itself. Only the platform layer makes them.
MACHINE_CALLS = re.compile(
    r"(?<![\w:.>])(?:::)?(reboot|settimeofday|clock_settime|clock_adjtime|adjtimex|sethostname|"
    r"iopl|ioperm|umount2|swapon|swapoff|pivot_root|chroot|kexec_load|init_module|"
    r"finit_module|delete_module|outb|outw|outl)\s*\(")
MACHINE_IOCTLS = re.compile(r"\bioctl\s*\([^;]*\b(SIOCSIF\w+|BLKRRPART|BLKPG)\b")
# The libraries under lib/, each using only those before it.
LIBRARY_ORDER = ("QNFTlib", "graphics", "widgets")


def tracked_sources(folder):
    for base, dirs, files in os.walk(os.path.join(TOP, folder)):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in files:
            if name.endswith(SOURCES):
                yield os.path.join(base, name)


def resolve(including, name):
    for folder in [os.path.dirname(including)] + ROOTS:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, TOP)
    return None


def area(path):
    """('lib'|'platform'|'tests'|'app', process or None) of a path relative to the top."""
    parts = path.split(os.sep)
    if parts[0] == "app" and len(parts) > 2:
        return "app", parts[1]
    return parts[0], None


def library_rank(path):
    """Place of a lib/ path's library in LIBRARY_ORDER, or None."""
    parts = path.split(os.sep)
    if parts[0] == "lib" and len(parts) > 2 and parts[1] in LIBRARY_ORDER:
        return LIBRARY_ORDER.index(parts[1])
    return None


def strip_comment(line):
    return line.split("//", 1)[0]


def check_file(path, problems):
    rel = os.path.relpath(path, TOP)
    kind, process = area(rel)
    with open(path, encoding="utf-8", errors="replace") as source:
        lines = source.readlines()
    for number, line in enumerate(lines, 1):
        where = f"{rel}:{number}"
        match = INCLUDE.match(line)
        if match:
            target = resolve(path, match.group(1))
            if target is None:
                continue
            target_kind, target_process = area(target)
            if kind in ("lib", "platform") and target_kind in ("app", "tests"):
                problems.append(f'{where}: {kind}/ includes "{match.group(1)}" ({target})')
            elif kind == "lib" and target_kind == "lib" and \
                    (library_rank(rel) or 0) < (library_rank(target) or 0):
                problems.append(f'{where}: lib/{rel.split(os.sep)[1]}/ includes the later '
                                f'library\'s "{match.group(1)}" ({target})')
            elif kind == "app" and target_kind == "app" and target_process not in (process, "common"):
                problems.append(f'{where}: app/{process}/ includes another program\'s '
                                f'"{match.group(1)}" ({target})')
            elif kind == "app" and target_kind == "tests":
                problems.append(f'{where}: app/{process}/ includes "{match.group(1)}" ({target})')
            continue
        if kind in ("lib", "app"):
            code = strip_comment(line)
            call = MACHINE_CALLS.search(code) or MACHINE_IOCTLS.search(code)
            if call and not re.search(r"\b(void|int|bool)\s+(\w+::)?" + call.group(1) + r"\s*\(", code):
                problems.append(f"{where}: {call.group(1)} outside platform/: {line.strip()}")


def main():
    problems = []
    for folder in ("lib", "platform", "app"):
        for path in tracked_sources(folder):
            check_file(path, problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"include boundaries: {len(problems)} broken", file=sys.stderr)
        return 1
    print("include boundaries: kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
