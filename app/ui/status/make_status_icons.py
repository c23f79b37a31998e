#!/usr/bin/env python3
"""Makes the status window's icon sheet from its text art.

The art holds the three icons side by side (TL source, AES/EBU source, analog input),
one blank between two icons: '.' is black, '+' mid grey, '#' white. The sheet is an
8-bit BMP with a palette of the panel's 16 grey levels; its top row and left column are
the rulers the picture sheet reads: black everywhere but a white mark where each icon
after the first begins. Writes a C++ source holding the file's bytes.
"""
import struct
import sys

LEVELS = {".": 0, "+": 8, "#": 15}
CELLS = 3


def read_art(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if line.strip()]
    cells = [row.split(" ") for row in rows]
    width = len(cells[0][0])
    for n, row in enumerate(cells):
        if len(row) != CELLS or any(len(c) != width for c in row):
            sys.exit("%s:%d: %d icons of %d characters expected" % (path, n + 1, CELLS, width))
    return width, len(rows), cells


def sheet_pixels(width, height, cells):
    """Palette indexes, top row first, rulers included."""
    sheet_width = 1 + CELLS * width
    top = [0] * sheet_width
    for c in range(1, CELLS):
        top[1 + c * width] = 15
    pixels = [top]
    for row in cells:
        line = [0]
        for cell in row:
            line += [LEVELS[ch] for ch in cell]
        pixels.append(line)
    return sheet_width, height + 1, pixels


def bmp(width, height, pixels):
    stride = (width + 3) & ~3
    palette = b"".join(struct.pack("<BBBB", 17 * i, 17 * i, 17 * i, 0) if i < 16 else bytes(4)
                       for i in range(256))
    data = b"".join(bytes(row) + bytes(stride - width) for row in reversed(pixels))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    return header + info + palette + data


def main():
    art, out = sys.argv[1], sys.argv[2]
    data = bmp(*sheet_pixels(*read_art(art)))
    lines = [", ".join("0x%02X" % b for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    with open(out, "w", encoding="ascii") as f:
        f.write("// Made by make_status_icons.py from status_icons.txt.\n")
        f.write('#include "app/ui/status/R7statusIcons.h"\n\n')
        f.write("static_assert(kStatusIconSheetSize == %d);\n\n" % len(data))
        f.write("const unsigned char kStatusIconSheet[kStatusIconSheetSize] = {\n")
        f.write("".join("    %s,\n" % line for line in lines))
        f.write("};\n")


if __name__ == "__main__":
    main()
