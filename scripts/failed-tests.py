#!/usr/bin/env python3
"""Prints, for each test that failed in the last ctest run of a build directory, the
first failure it reported, in a few lines: what CI shows of a run is its end, and the
suite's own output puts the reason far above it.

Usage: failed-tests.py BUILD_DIR

Reads BUILD_DIR/Testing/Temporary/LastTest.log. For each failed test: its name, then
the first gtest failure (its file:line and the lines that explain it), or the last lines
of its output when it reported none (a crash, a time-out). Prints nothing when no test
failed; exit status 0 either way."""

import re
import sys

MAX_TESTS = 8
LINES_AFTER = 4
WIDTH = 200
FAILURE = re.compile(r":\d+: Failure$|AddressSanitizer|runtime error:")


def sections(text):
    """(name, output lines, ended well) of every test run in the log."""
    start = re.compile(r"^\d+/\d+ Testing: (.*)$")
    name, lines, inside = None, [], False
    for line in text.splitlines():
        m = start.match(line)
        if m:
            if name is not None:  # a run without its end (the test runner was stopped)
                yield name, lines, False
            name, lines, inside = m.group(1), [], False
            continue
        if name is None:
            continue
        if line in ("Test Passed.", "Test Failed."):
            yield name, lines, line == "Test Passed."
            name = None
        elif line == "Output:":
            inside = True
        elif line == "<end of output>":
            inside = False
        elif inside and line and not line.startswith("-----"):
            lines.append(line)
    if name is not None:
        yield name, lines, False


def digest(lines):
    """The first failure and what follows it, or the output's last lines."""
    for i, line in enumerate(lines):
        if FAILURE.search(line):
            return lines[i:i + 1 + LINES_AFTER]
    tail = [l for l in lines if not l.startswith(("[==========]", "[----------]", "[  FAILED  ]",
                                                  "[  PASSED  ]", "[ RUN      ]"))]
    return tail[-LINES_AFTER - 1:]


def main():
    log = sys.argv[1] + "/Testing/Temporary/LastTest.log"
    try:
        with open(log, errors="replace") as f:
            text = f.read()
    except OSError:
        return 0
    failed = [(n, l) for n, l, ok in sections(text) if not ok]
    if not failed:
        return 0
    print("== why the failed tests failed (the first failure of each)")
    for name, lines in failed[:MAX_TESTS]:
        print("-- " + name)
        for line in digest(lines):
            print("   " + line[:WIDTH])
    if len(failed) > MAX_TESTS:
        print("-- and %d more" % (len(failed) - MAX_TESTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
