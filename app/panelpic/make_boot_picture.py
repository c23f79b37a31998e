# Writes the unit's boot picture as a 512 x 128 RGB PNG (zlib and struct only): a soft
# horizon of grey-blue bands behind a row of level meter bars, leaving the lower left
# corner dark for the product name and version that panelpic writes there.
import math, os, struct, sys, zlib

W, H = 512, 128


def pixel(x, y):
    # Background: a vertical gradient with a faint wave.
    wave = 10 * math.sin(x / 37.0) * math.cos(y / 23.0)
    base = 30 + 90 * (1 - y / H) + wave
    r, g, b = base * 0.55, base * 0.75, base
    # Meter bars on the right two thirds, their heights a smooth curve.
    if x >= 180:
        bar = (x - 180) // 12
        if (x - 180) % 12 < 9:
            height = 20 + 80 * abs(math.sin(bar * 0.45 + 0.6))
            if H - 14 - y < height and y < H - 14:
                level = 1 - (H - 14 - y) / 110.0
                r, g, b = 255 - 120 * level, 255 - 40 * level, 120 + 100 * level
    # The corner the text goes into stays dark.
    if x < 170 and y > 84:
        r, g, b = r * 0.3, g * 0.3, b * 0.3
    return bytes(max(0, min(255, int(c))) for c in (r, g, b))


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


rows = b''.join(b'\0' + b''.join(pixel(x, y) for x in range(W)) for y in range(H))
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
with open(sys.argv[1], 'wb') as f:
    f.write(png)
