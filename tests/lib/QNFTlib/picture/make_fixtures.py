# Writes the picture readers' fixtures into the folder given, each made by a real tool
# (netpbm, ImageMagick, Pillow, or a PNG written with zlib and struct), and beside each
# picture NAME.rgb: Pillow's convert('RGB') of it, three bytes per pixel, top row first.
import os, struct, subprocess, sys, zlib
from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


def ppm(name, w, h, colour):
    data = bytes(c for y in range(h) for x in range(w) for c in colour(x, y))
    with open(path(name), 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (w, h) + data)


def run(*argv):
    subprocess.run(argv, check=True, stderr=subprocess.DEVNULL)


def netpbm_bmp(name, bpp, w, h, colour):
    ppm(name + '.ppm', w, h, colour)
    with open(path(name), 'wb') as f:
        subprocess.run(['ppmtobmp', '-windows', '-bpp', str(bpp), path(name + '.ppm')],
                       stdout=f, stderr=subprocess.DEVNULL, check=True)


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


def raw_png(name, w, h, depth, colour_type, rows):
    data = b''.join(b'\0' + r for r in rows)
    with open(path(name), 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, colour_type, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(data)) + chunk(b'IEND', b''))


two = lambda x, y: (255, 255, 255) if (x + y) % 3 == 0 else (0, 0, 0)
sixteen = lambda x, y: ((x * 16 + y) % 4 * 85, (x + 2 * y) % 4 * 85, (x * y) % 2 * 255)
many = lambda x, y: ((x * 37) % 256, (y * 53) % 256, (x * y * 7) % 256 // 64 * 64)
full = lambda x, y: ((x * 23 + y) % 256, (y * 41 + 5) % 256, (x * y * 3) % 256)
for w in (10, 3):
    netpbm_bmp('bpp1-w%d.bmp' % w, 1, w, 5, two)
    netpbm_bmp('bpp4-w%d.bmp' % w, 4, w, 5, sixteen)
    netpbm_bmp('bpp8-w%d.bmp' % w, 8, w, 5, many)
    netpbm_bmp('bpp24-w%d.bmp' % w, 24, w, 5, full)

# An 8-bit bitmap with a colour table of four entries.
small = Image.new('P', (7, 4))
small.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 100, 50])
small.putdata([(x + y) % 4 for y in range(4) for x in range(7)])
small.save(path('short-table.bmp'))
# 32 bits: blue, green, red and one byte more.
rgba = Image.new('RGBA', (5, 3))
rgba.putdata([(x * 50, y * 80, 255 - x * 40, 128) for y in range(3) for x in range(5)])
rgba.save(path('bpp32.bmp'))
# 16 bits, 5-5-5 without bit fields, written with struct (width 3: rows of 6 bytes and 2
# of padding).
rows = b''.join(b''.join(struct.pack('<H', (x * 11 + y) % 32 << 10 | (y * 7) % 32 << 5 | (31 - x))
                         for x in range(3)) + b'\0\0' for y in range(4))
with open(path('bpp16.bmp'), 'wb') as f:
    f.write(b'BM' + struct.pack('<IIIIiiHHIIiiII', 54 + len(rows), 0, 54, 40, 3, 4, 1, 16, 0,
                                len(rows), 2835, 2835, 0, 0) + rows)
# Run-length encoded 8 bits, by ImageMagick.
ppm('im.ppm', 6, 4, full)
run('convert', path('im.ppm'), '-colors', '16', '-compress', 'RLE', 'BMP3:' + path('rle.bmp'))

# PNG: 16-bit RGBA and 2-bit grey written with zlib and struct, a palette with
# transparency by Pillow and an interlaced picture by ImageMagick.
raw_png('rgba16.png', 4, 3, 16, 6,
        [b''.join(struct.pack('>HHHH', x * 9000 + 77, y * 20000 + 300, 65535 - x * 999, x * 1000)
                  for x in range(4)) for y in range(3)])
raw_png('grey2.png', 8, 2, 2, 0, [bytes([0b00011011, 0b11100100]), bytes([0b01010101, 0b10101010])])
pal = Image.new('P', (6, 3))
pal.putpalette([10, 20, 30, 200, 0, 0, 0, 150, 0, 255, 255, 255])
pal.putdata([(x + y) % 4 for y in range(3) for x in range(6)])
pal.save(path('palette-trns.png'), transparency=1)
ppm('big.ppm', 33, 17, full)
run('convert', path('big.ppm'), '-interlace', 'PNG', path('interlaced.png'))

# Cut copies.
for source, size, name in (('interlaced.png', 100, 'cut.png'), ('bpp24-w10.bmp', 40, 'cut-header.bmp'),
                           ('bpp24-w10.bmp', 150, 'cut-rows.bmp'), ('bpp8-w10.bmp', 500, 'cut-table.bmp')):
    with open(path(name), 'wb') as f:
        subprocess.run(['head', '-c', str(size), path(source)], stdout=f, check=True)

for name in sorted(os.listdir(out)):
    if name.startswith('cut'):
        continue
    if name.endswith('.png'):
        run('pngcheck', '-q', path(name))
    if name.endswith('.bmp') or name.endswith('.png'):
        if name == 'rle.bmp':
            continue
        with open(path(name) + '.rgb', 'wb') as f:
            f.write(Image.open(path(name)).convert('RGB').tobytes())
print('ok')
