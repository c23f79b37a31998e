#!/usr/bin/env python3
"""Builds the panel's built-in "FONT" library block from free bitmap fonts of Debian.

Usage: make_fonts.py OUTPUT.cpp

Each font of the table below is made from one packaged X11 bitmap font (found with
`dpkg -L`, converted from PCF with pcf2bdf): every glyph of the codes 32 to 127 is put on
the cell's base line (height minus descent), cut to the cell (a glyph of the UI fonts must
fit it whole), and for a proportional font trimmed to its inked columns. The widths the fonts must keep are enforced (the build
stops when a glyph breaks them). Writes a C++ source holding the block as one array.
"""
import gzip
import os
import subprocess
import sys
import tempfile

# name, height, descent, fixed width (0: proportional), bytes per row, package, file,
# widest proportional glyph
FONTS = [
    ("F13x7pArial", 13, 3, 0, 2, "xfonts-75dpi", "helvR10.pcf.gz", 13),
    ("F7x3p", 7, 1, 0, 1, "xfonts-base", "4x6.pcf.gz", 5),
    ("F7x5m", 7, 1, 5, 1, "xfonts-base", "5x7.pcf.gz", 5),
    ("F7x5p", 7, 1, 0, 1, "xfonts-base", "5x7.pcf.gz", 5),
    ("F8x3p", 8, 2, 0, 1, "xfonts-base", "4x6.pcf.gz", 5),
    ("F8x4m", 8, 2, 4, 1, "xfonts-base", "5x8.pcf.gz", 5),
    ("F8x4pHigh", 8, 1, 0, 1, "xfonts-base", "5x8.pcf.gz", 5),
    ("F8x5m", 8, 2, 5, 1, "xfonts-base", "5x8.pcf.gz", 5),
    ("F8x5mTirva", 8, 2, 5, 1, "xfonts-base", "5x7.pcf.gz", 5),
    ("F8x5p", 8, 2, 0, 1, "xfonts-base", "5x8.pcf.gz", 5),
    ("F8x5pHigh", 8, 1, 0, 1, "xfonts-base", "5x8.pcf.gz", 5),
    ("F9x5m", 9, 2, 5, 1, "xfonts-base", "6x9.pcf.gz", 5),
    ("F9x5p", 9, 2, 0, 1, "xfonts-base", "6x9.pcf.gz", 5),
    ("Fnt6", 6, 1, 3, 1, "xfonts-base", "4x6.pcf.gz", 5),
    ("Fnt6p", 6, 1, 0, 1, "xfonts-base", "4x6.pcf.gz", 5),
    ("Fnt9", 9, 1, 5, 1, "xfonts-base", "5x8.pcf.gz", 5),
    ("Fnt9p", 9, 1, 0, 1, "xfonts-base", "5x8.pcf.gz", 5),
    ("Fnt11", 11, 2, 5, 1, "xfonts-base", "6x10.pcf.gz", 5),
    ("Fnt11p", 11, 2, 0, 1, "xfonts-base", "6x10.pcf.gz", 5),
]
# The 13-row fonts outside the library, each a block of its own: name, package, file, last
# code, and the widths it keeps: digits, "1", capitals (least, most), "W", widest.
UI_FONTS = [
    ("Tah08p", "xfonts-75dpi", "helvR10.pcf.gz", 0x7E, (5, 3, 3, 9, 9, 10)),
    ("Tah10p", "xfonts-75dpi", "helvR12.pcf.gz", 0x7E, (6, 5, 3, 11, 11, 11)),
    # The boot picture tool's font: widths 1 to 10.
    ("Boot13p", "xfonts-75dpi", "helvR10.pcf.gz", 0x7E, None),
]
LICENCES = {
    "xfonts-100dpi": "Adobe Helvetica 100 dpi: copy, modify and distribute with the notice "
                     "(Adobe Systems / Digital Equipment Corporation)",
    "xfonts-base": "misc-fixed: public domain",
    "xfonts-75dpi": "Adobe Helvetica 75 dpi: copy, modify and distribute with the notice "
                    "(Adobe Systems / Digital Equipment Corporation)",
}
FIRST, LAST = 32, 127
LIBRARY_SIZE = 18147


def fail(text):
    sys.exit("make_fonts: " + text)


def packaged_file(package, name):
    try:
        listing = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True,
                                 check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        fail(f"the package {package} is not installed (scripts/setup.sh installs it)")
    for path in listing:
        if os.path.basename(path) == name:
            return path
    fail(f"{package} has no {name}")


def read_bdf(path):
    """{code: (dwidth, bbx (w, h, xoff, yoff), rows as ints, msb first of w bits)}."""
    with tempfile.TemporaryDirectory() as folder:
        pcf = os.path.join(folder, "font.pcf")
        bdf = os.path.join(folder, "font.bdf")
        with gzip.open(path) as packed, open(pcf, "wb") as out:
            out.write(packed.read())
        try:
            subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True, capture_output=True)
        except OSError:
            fail("pcf2bdf is missing (the package pcf2bdf; scripts/setup.sh installs it)")
        with open(bdf, encoding="latin-1") as source:
            lines = source.read().split("\n")
    glyphs = {}
    i = 0
    while i < len(lines):
        if lines[i].startswith("STARTCHAR"):
            code = dwidth = None
            bbx = None
            rows = []
            i += 1
            while not lines[i].startswith("ENDCHAR"):
                words = lines[i].split()
                if words and words[0] == "ENCODING":
                    code = int(words[1])
                elif words and words[0] == "DWIDTH":
                    dwidth = int(words[1])
                elif words and words[0] == "BBX":
                    bbx = tuple(int(w) for w in words[1:5])
                elif words and words[0] == "BITMAP":
                    i += 1
                    while not lines[i].startswith("ENDCHAR"):
                        rows.append(int(lines[i].strip(), 16) if lines[i].strip() else 0)
                        i += 1
                    break
                i += 1
            if code is not None and FIRST <= code <= LAST:
                bits = ((bbx[0] + 7) // 8) * 8
                glyphs[code] = (dwidth, bbx, [(r, bits) for r in rows])
        i += 1
    return glyphs


def cell_of(glyph, height, descent):
    """The glyph as a set of (column, row) ink pixels in the cell, columns from BBX xoff."""
    _, (w, h, xoff, yoff), rows = glyph
    baseline = height - descent
    ink = set()
    for k, (value, bits) in enumerate(rows):
        row = baseline - yoff - h + k
        if row < 0 or row >= height:
            continue
        for c in range(w):
            if value >> (bits - 1 - c) & 1:
                ink.add((xoff + c, row))
    return ink


def check_fits(name, glyphs, height, descent, last):
    """Stops the build when a glyph of a UI font would lose rows above or below the cell."""
    for code in range(FIRST, last + 1):
        glyph = glyphs.get(code)
        if not glyph:
            continue
        _, (_, h, _, yoff), _ = glyph
        top = height - descent - yoff - h
        if top < 0 or top + h > height:
            fail(f"{name}: glyph {code} does not fit the {height}-row cell")


def target_width(code, inked, widest, rules):
    """The width a proportional glyph of inked columns gets under the font's rules."""
    width = max(1, min(inked, widest))
    if rules is None:
        return width
    digits, one, least, most, w_width, widest = rules
    if chr(code) == "1":
        return one
    if chr(code).isdigit():
        return digits
    if chr(code) == "W":
        return w_width
    if chr(code).isupper():
        return max(least, min(most, inked))
    return width


def fitted(ink, left, inked, width):
    """The ink columns moved into width: centred when narrower, resampled when wider."""
    if inked <= width:
        shift = left - (width - inked) // 2
        return {(c - shift, r) for c, r in ink}
    return {(j, r) for j in range(width) for c, r in ink if c - left == j * inked // width}


def make_font(name, height, descent, fixed, bytes_per_row, glyphs, widest, last=LAST,
              rules=None):
    data = bytearray([height, descent, fixed, bytes_per_row, last])
    for code in range(FIRST, last + 1):
        glyph = glyphs.get(code)
        ink = cell_of(glyph, height, descent) if glyph else set()
        if fixed:
            width = fixed
        elif ink:
            left = min(c for c, _ in ink)
            inked = max(c for c, _ in ink) - left + 1
            width = target_width(code, inked, widest, rules)
            ink = fitted(ink, left, inked, width)
        else:
            dwidth = glyph[0] if glyph else 2
            width = max(1, min(widest, (dwidth + 1) // 2))
        if not fixed and not 1 <= width <= widest:
            fail(f"{name}: code {code} is {width} wide")
        if not fixed:
            data.append(width)
        for row in range(height):
            value = 0
            for c in range(width):
                if (c, row) in ink:
                    value |= 1 << (bytes_per_row * 8 - 1 - c)
            data += value.to_bytes(bytes_per_row, "big")
    return bytes(data)


def main():
    if len(sys.argv) != 2:
        fail("usage: make_fonts.py OUTPUT.cpp")
    block = bytearray(b"FONT")
    sources = []
    loaded = {}
    for name, height, descent, fixed, bpr, package, file, widest in FONTS:
        key = (package, file)
        if key not in loaded:
            loaded[key] = read_bdf(packaged_file(package, file))
        font = make_font(name, height, descent, fixed, bpr, loaded[key], widest)
        entry = bytearray()
        entry += (20 + len(font)).to_bytes(4, "big")
        entry += name.encode().ljust(16, b"\0")
        entry += font
        block += entry
        sources.append(f"{name}: {file} of {package} ({LICENCES[package]})")
    block += b"\xff\xff\xff\xff"
    ui_blocks = []
    for name, package, file, last, rules in UI_FONTS:
        key = (package, file)
        if key not in loaded:
            loaded[key] = read_bdf(packaged_file(package, file))
        widest = rules[5] if rules else 10
        check_fits(name, loaded[key], 13, 3, last)
        ui_blocks.append((name, make_font(name, 13, 3, 0, 2, loaded[key], widest, last, rules)))
        sources.append(f"{name}: {file} of {package} ({LICENCES[package]})")
    if len(block) != LIBRARY_SIZE:
        fail(f"the library is {len(block)} bytes, not {LIBRARY_SIZE}")
    out = ["// Generated by lib/graphics/fonts/make_fonts.py; do not edit.",
           "// The built-in fonts, made from these free bitmap fonts of Debian:"]
    out += ["//   " + s for s in sources]
    out += ['#include "graphics/GRCbuiltinFonts.h"', "",
            f"alignas(4) const uint8_t kGrcBuiltinFonts[{len(block)}] = {{"]
    for i in range(0, len(block), 16):
        out.append("    " + ", ".join(f"0x{b:02X}" for b in block[i:i + 16]) + ",")
    out.append("};")
    for name, data in ui_blocks:
        out.append(f"alignas(4) const uint8_t kGrcFont{name}[{len(data)}] = {{")
        for i in range(0, len(data), 16):
            out.append("    " + ", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + ",")
        out.append("};")
    with open(sys.argv[1] + ".tmp", "w") as target:
        target.write("\n".join(out) + "\n")
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
