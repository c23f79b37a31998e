#!/usr/bin/env python3
"""Independent model of the printer's integer output, built on Python's own integer
formatting. Reads one case per line:
    type value radix width precision fill upper sign output-hex
and prints a line for each of the first 20 cases whose output differs, then
"checked N"."""
import sys

SIZES = {"int": 4, "unsigned": 4, "long": 8, "ulong": 8, "llong": 8, "ullong": 8,
         "uchar": 1, "int16": 2, "uint16": 2}


def expected(typ, value, radix, width, precision, fill, upper, sign):
    if radix in (0, 10):
        pattern = (sign or "") + (f"0{precision}" if precision > 0 else "") + "d"
        body = format(value, pattern)
    else:
        letter = {2: "b", 8: "o"}.get(radix, "X" if upper else "x")
        unsigned = value & ((1 << (8 * SIZES[typ])) - 1)
        body = format(unsigned, (f"0{precision}" if precision > 0 else "") + letter)
    if width > 0:
        return body.rjust(width, fill)
    return body.ljust(-width, fill)


def main():
    checked = 0
    shown = 0
    for line in open(sys.argv[1]):
        typ, value, radix, width, precision, fill, upper, sign, out = line.split()
        sign_char = chr(int(sign)) if int(sign) else ""
        want = expected(typ, int(value), int(radix), int(width), int(precision),
                        chr(int(fill)), upper == "1", sign_char)
        got = bytes.fromhex(out[1:]).decode("latin-1")
        if got != want and shown < 20:
            shown += 1
            print(f"mismatch: {line.strip()} got {got!r} want {want!r}")
        checked += 1
    print(f"checked {checked}")


main()
