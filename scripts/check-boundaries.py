#!/usr/bin/env python3
"""Checks the include boundaries of the tree and names every include that breaks one.

- lib/ and platform/ include nothing from app/ or tests/;
- the libraries keep their order: lib/QNFTlib/ includes nothing of lib/graphics/ or
  lib/widgets/, and lib/graphics/ nothing of lib/widgets/;
- a program under app/<process>/ includes only its own folder and app/common/, never
  another program's;
- a program split into parts keeps their order: a part (a folder under app/<process>/,
  PART_ORDER) includes only its own folder and the parts below it, never one above it,
  so no include runs back up and the parts make no circle;
- only platform/ makes the system calls that act on the machine (clock, restart,
  mounts, port I/O, interface and partition changes); the library and the programs
  reach them through the platform layer;
- a test folder includes tests/support/ and its own folder (with its subfolders), never
  the fixtures of another test folder;
- no program outside app/common/ restates a system-variable id: an integer constant
  named after a variable of app/common/SysvarTable.h and holding its id is a copy (the
  programs name the ids through the table);
- no program outside app/common/ restates a call state of message 39 in the same way: a
  constant named after a state of app/common/CallStatus.h and holding its number is a
  copy (the programs name the states through that table).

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
# The parts of the programs that are split, lowest first: each part uses only those before
# it. The program's own top folder (its main) may use them all.
PART_ORDER = {
    "telephony": ("base", "directory", "calls", "handler", "frame"),
    "ui": ("framework", "menus", "setup", "status", "calls", "wizard", "desktop", "process"),
    "html": ("jzon", "vars", "client", "server", "process"),
    "proofrun": ("hwtest", "runner"),
}
# An integer constant: an enumerator or a constexpr/const definition, "kName = 17".
CONSTANT = re.compile(r"(?:(?<=[,{(])|^|\b(?:constexpr|const)\s+[\w:]+\s+)\s*(k\w+)\s*=\s*(\d+)\s*(?=[,;}])")
TABLE_ROW = re.compile(r"^\s*(\w+)\s*=\s*(\d+)\s*,")
TABLE_FILE = os.path.join("app", "common", "SysvarTable.h")
CALL_STATE_FILE = os.path.join("app", "common", "CallStatus.h")
CALL_STATE_BLOCK = re.compile(r"namespace\s+QNNcallState\s*\{(.*?)\}\s*//\s*namespace", re.S)
SHORTEST_NAME = 3


def normalized(name):
    """The letters of a variable or constant name that tell what it names."""
    word = name
    if re.match(r"k[A-Z]", word):
        word = word[1:]
    word = re.sub(r"^Var(?=[A-Z])", "", word)
    if re.match(r"s[A-Z]", word):
        word = word[1:]
    return word.replace("_", "").lower()


def is_subsequence(short, long):
    letters = iter(long)
    return all(letter in letters for letter in short)


def read_rows(lines, table):
    for line in lines:
        row = TABLE_ROW.match(strip_comment(line))
        if row:
            table.setdefault(int(row.group(2)), []).append(normalized(row.group(1)))
    return table


def read_table():
    """{id: [normalized names]} of the variable table, empty without one."""
    path = os.path.join(TOP, TABLE_FILE)
    if not os.path.isfile(path):
        return {}
    with open(path, encoding="utf-8", errors="replace") as source:
        return read_rows(source, {})


def read_call_states():
    """{number: [name words]} of the call-state table, empty without one."""
    path = os.path.join(TOP, CALL_STATE_FILE)
    if not os.path.isfile(path):
        return {}
    with open(path, encoding="utf-8", errors="replace") as source:
        block = CALL_STATE_BLOCK.search(source.read())
    states = {}
    for line in block.group(1).splitlines() if block else ():
        row = TABLE_ROW.match(strip_comment(line))
        if row:
            states.setdefault(int(row.group(2)), []).append(state_words(row.group(1)))
    return states


def state_words(name):
    """The words of a call-state name or constant that tell which state it names:
    "kCallRingingOut" gives ["ringing", "out"] (the words "call" and "state" tell none)."""
    word = name[1:] if re.match(r"k[A-Z]", name) else name
    words = re.findall(r"[A-Z]?[a-z0-9]+|[A-Z]+(?![a-z])", word)
    return [w.lower() for w in words if w.lower() not in ("call", "state")]


def abbreviates(mine, theirs):
    """Whether the words of a constant are the words of a state or some of them, in their
    order, each word cut short or whole ("kDiscAccepted" of "kDisconnectAccepted")."""
    rest = iter(theirs)
    return bool(mine) and all(any(t.startswith(m) or m.startswith(t) for t in rest) for m in mine)


def restated_states(code, states):
    """The constants of the line that copy a call state, with its number."""
    for match in CONSTANT.finditer(code):
        name, value = match.group(1), int(match.group(2))
        mine = state_words(name)
        if len("".join(mine)) < SHORTEST_NAME:
            continue
        if any(abbreviates(mine, theirs) for theirs in states.get(value, [])):
            yield name, value


def restated_ids(code, table):
    """The constants of the line that copy a table id, with the id."""
    for match in CONSTANT.finditer(code):
        name, value = match.group(1), int(match.group(2))
        mine = normalized(name)
        if len(mine) < SHORTEST_NAME:
            continue
        for theirs in table.get(value, []):
            if is_subsequence(mine, theirs) or is_subsequence(theirs, mine):
                yield name, value
                break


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
    """('lib'|'platform'|'tests'|'app', process or test folder or None) of a path relative
    to the top. A test folder is the folder under tests/ that holds the file, tests/app/
    and tests/lib/QNFTlib/ reaching one level further (tests/app/storage)."""
    parts = path.split(os.sep)
    if parts[0] == "app" and len(parts) > 2:
        return "app", parts[1]
    if parts[0] == "tests" and len(parts) > 2:
        depth = {"app": 3, "lib": 4}.get(parts[1], 2)
        return "tests", os.sep.join(parts[:min(depth, len(parts) - 1)])
    return parts[0], None


def library_rank(path):
    """Place of a lib/ path's library in LIBRARY_ORDER, or None."""
    parts = path.split(os.sep)
    if parts[0] == "lib" and len(parts) > 2 and parts[1] in LIBRARY_ORDER:
        return LIBRARY_ORDER.index(parts[1])
    return None


def part_rank(path):
    """(process, place of the part in PART_ORDER) of an app/ path inside a split
    program's part, or None."""
    parts = path.split(os.sep)
    if parts[0] == "app" and len(parts) > 3 and parts[2] in PART_ORDER.get(parts[1], ()):
        return parts[1], PART_ORDER[parts[1]].index(parts[2])
    return None


def strip_comment(line):
    return line.split("//", 1)[0]


def check_file(path, problems, table, states):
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
            elif kind == "app" and part_rank(rel) and part_rank(target) and \
                    part_rank(rel)[0] == part_rank(target)[0] and \
                    part_rank(rel)[1] < part_rank(target)[1]:
                problems.append(f'{where}: app/{process}/{rel.split(os.sep)[2]}/ includes the '
                                f'higher part\'s "{match.group(1)}" ({target})')
            elif kind == "app" and target_kind == "tests":
                problems.append(f'{where}: app/{process}/ includes "{match.group(1)}" ({target})')
            elif (kind == "tests" and target_kind == "tests" and
                  target_process not in (process, os.path.join("tests", "support")) and
                  not target_process.startswith(process + os.sep)):
                problems.append(f'{where}: {process}/ includes the fixture "{match.group(1)}" '
                                f'of another test folder ({target})')
            continue
        if kind == "app" and process != "common" and table:
            for copy in restated_ids(strip_comment(line), table):
                problems.append(f"{where}: {copy[0]} = {copy[1]} restates a system-variable id "
                                f"(name it through {TABLE_FILE})")
        if kind == "app" and process != "common" and states:
            for copy in restated_states(strip_comment(line), states):
                problems.append(f"{where}: {copy[0]} = {copy[1]} restates a call state "
                                f"(name it through {CALL_STATE_FILE})")
        if kind in ("lib", "app"):
            code = strip_comment(line)
            call = MACHINE_CALLS.search(code) or MACHINE_IOCTLS.search(code)
            if call and not re.search(r"\b(void|int|bool)\s+(\w+::)?" + call.group(1) + r"\s*\(", code):
                problems.append(f"{where}: {call.group(1)} outside platform/: {line.strip()}")


def main():
    problems = []
    table = read_table()
    states = read_call_states()
    for folder in ("lib", "platform", "app", "tests"):
        for path in tracked_sources(folder):
            check_file(path, problems, table, states)
    for problem in problems:
        print(problem)
    if problems:
        print(f"include boundaries: {len(problems)} broken", file=sys.stderr)
        return 1
    print("include boundaries: kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
