# Reads an 8-bit grey or RGB PNG written by the tests' programs (no interlace) with
# python's zlib, undoing each row's filter: read(path) gives (width, height, bit depth,
# colour type, the rows as bytes, one byte a pixel: the grey level or the red sample).
import struct
import zlib


def read(path):
    png = open(path, 'rb').read()
    assert png[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat = 8, b''
    while pos < len(png):
        n, kind = struct.unpack('>I4s', png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        if kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    bpp = 3 if colour == 2 else 1
    n = w * bpp
    rows, prev = [], bytes(n)
    for y in range(h):
        f, line = raw[y * (n + 1)], bytearray(raw[y * (n + 1) + 1:(y + 1) * (n + 1)])
        for x in range(n):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            p = a + b - c
            if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c):
                pr = a
            else:
                pr = b if abs(p - b) <= abs(p - c) else c
            line[x] = (line[x] + [0, a, b, (a + b) // 2, pr][f]) & 255
        rows.append(bytes(line[::bpp]))
        prev = line
    return w, h, depth, colour, rows
