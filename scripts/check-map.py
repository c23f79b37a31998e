#!/usr/bin/env python3
"""Checks that docs/architecture.md names every library module and every program folder.

- every folder lib/QNFTlib/<module>/ is named in the document's "Libraries" section as
  "<module>:", followed by what the module holds;
- every folder app/<name>/ is named as `app/<name>/` somewhere in the document;
- every part of a program split into parts (the programs of PART_ORDER in
  check-boundaries.py), a folder app/<name>/<part>/ that holds sources, is named by its
  whole path, app/<name>/<part>/, somewhere in the document.

Exits 1 with one line per folder the document leaves out, 0 when it names them all.
Usage: check-map.py [TOP]
"""
import importlib.util
import os
import re
import sys

TOP = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else \
    os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCUMENT = os.path.join("docs", "architecture.md")
LIBRARY = os.path.join("lib", "QNFTlib")
PROGRAMS = "app"
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".c")


def split_programs():
    """The programs that the boundary check keeps in parts (its PART_ORDER)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-boundaries.py")
    spec = importlib.util.spec_from_file_location("check_boundaries", path)
    module = importlib.util.module_from_spec(spec)
    saved = sys.argv
    sys.argv = [path, TOP]
    try:
        spec.loader.exec_module(module)
    finally:
        sys.argv = saved
    return sorted(module.PART_ORDER)


def holds_sources(relative):
    for _, _, files in os.walk(os.path.join(TOP, relative)):
        if any(name.endswith(SOURCES) for name in files):
            return True
    return False


def folders(relative):
    path = os.path.join(TOP, relative)
    if not os.path.isdir(path):
        return []
    return sorted(name for name in os.listdir(path)
                  if os.path.isdir(os.path.join(path, name)) and not name.startswith("."))


def section(text, title):
    """The text of the section "## <title>", up to the next heading of its level."""
    match = re.search(r"^## " + re.escape(title) + r"\s*$(.*?)(?=^## |\Z)", text, re.M | re.S)
    return match.group(1) if match else ""


def main():
    path = os.path.join(TOP, DOCUMENT)
    if not os.path.isfile(path):
        print(f"{DOCUMENT}: missing")
        return 1
    with open(path, encoding="utf-8") as source:
        text = source.read()
    libraries = section(text, "Libraries")
    problems = []
    for module in folders(LIBRARY):
        if not re.search(r"(?<![\w/.-])" + re.escape(module) + r":", libraries):
            problems.append(f"{DOCUMENT}: the library module {LIBRARY}/{module}/ is not named "
                            f"in the Libraries section (as \"{module}:\")")
    for program in folders(PROGRAMS):
        if f"`app/{program}/`" not in text:
            problems.append(f"{DOCUMENT}: the folder app/{program}/ is not named "
                            f"(as `app/{program}/`)")
    for program in split_programs():
        for part in folders(os.path.join(PROGRAMS, program)):
            name = f"app/{program}/{part}/"
            if holds_sources(os.path.join(PROGRAMS, program, part)) and name not in text:
                problems.append(f"{DOCUMENT}: the part {name} is not named (as {name})")
    for problem in problems:
        print(problem)
    if problems:
        print(f"architecture map: {len(problems)} folders left out", file=sys.stderr)
        return 1
    print("architecture map: every folder named")
    return 0


if __name__ == "__main__":
    sys.exit(main())
