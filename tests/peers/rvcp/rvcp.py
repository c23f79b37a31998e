"""Reader and writer of the units' signalling datagrams (standard library only).

Written from the datagram tables: a 16-byte big-endian header (00 7F, sequence,
"RVCP", SSRC, flags, reserved, type) and tagged fields (two letters, u16 length,
data). The body behind the header is XORed with an ISAAC keystream seeded from
SSRC, sequence number and the scrambler constant, which the caller passes in.

Used from the tests as a module (import rvcp) or from the command line:
  rvcp.py isaac SEED...            first 1000 results of the published seeding
  rvcp.py keystream SSRC SEQ CONST N   N keystream results of the scrambler form
"""

import struct
import sys

MASK = 0xFFFFFFFF
HEADER = 16
MAX_DATAGRAM = 1500
SEQUENCE_SENT = 43483
FLAG_SCRAMBLED = 0x80


class Isaac:
    """ISAAC with RANDSIZL 8, as Bob Jenkins published it."""

    SIZE = 256

    def __init__(self, seed=(), a=0, b=0, c=0, keep=False):
        self.rsl = (list(seed) + [0] * self.SIZE)[: self.SIZE]
        self.mem = [0] * self.SIZE
        if keep:
            self.a, self.b, self.c = a & MASK, b & MASK, c & MASK
        else:
            self.a = self.b = self.c = 0
        self._init()

    @staticmethod
    def _mix(s):
        a, b, c, d, e, f, g, h = s
        a ^= (b << 11) & MASK; d = (d + a) & MASK; b = (b + c) & MASK
        b ^= c >> 2;           e = (e + b) & MASK; c = (c + d) & MASK
        c ^= (d << 8) & MASK;  f = (f + c) & MASK; d = (d + e) & MASK
        d ^= e >> 16;          g = (g + d) & MASK; e = (e + f) & MASK
        e ^= (f << 10) & MASK; h = (h + e) & MASK; f = (f + g) & MASK
        f ^= g >> 4;           a = (a + f) & MASK; g = (g + h) & MASK
        g ^= (h << 8) & MASK;  b = (b + g) & MASK; h = (h + a) & MASK
        h ^= a >> 9;           c = (c + h) & MASK; a = (a + b) & MASK
        return [a, b, c, d, e, f, g, h]

    def _init(self):
        s = [0x9E3779B9] * 8
        for _ in range(4):
            s = self._mix(s)
        for src in (self.rsl, self.mem):
            for i in range(0, self.SIZE, 8):
                s = [(s[k] + src[i + k]) & MASK for k in range(8)]
                s = self._mix(s)
                self.mem[i:i + 8] = s
        self._generate()
        self.cnt = self.SIZE

    def _generate(self):
        m = self.mem
        self.c = (self.c + 1) & MASK
        a = self.a
        b = (self.b + self.c) & MASK
        for i in range(self.SIZE):
            step = i % 4
            if step == 0:
                a ^= (a << 13) & MASK
            elif step == 1:
                a ^= a >> 6
            elif step == 2:
                a ^= (a << 2) & MASK
            else:
                a ^= a >> 16
            x = m[i]
            a = (a + m[(i + 128) % 256]) & MASK
            y = (m[(x >> 2) & 255] + a + b) & MASK
            m[i] = y
            b = (m[(y >> 10) & 255] + x) & MASK
            self.rsl[i] = b
        self.a, self.b = a, b

    def next(self):
        if self.cnt == 0:
            self._generate()
            self.cnt = self.SIZE
        self.cnt -= 1
        return self.rsl[self.cnt]


def keystream_xor(body, ssrc, sequence, constant):
    gen = Isaac(a=ssrc, b=sequence & 0xFFFF, c=constant, keep=True)
    out = bytearray(body)
    r = 0
    for i in range(len(out)):
        if i % 4 == 0:
            r = gen.next()
        out[i] ^= r & 0xFF
        r >>= 8
    return bytes(out)


def tag(name):
    return struct.unpack(">H", name.encode("ascii"))[0]


def field(name, data):
    if isinstance(data, str):
        data = data.encode() + b"\0"
    return struct.pack(">2sH", name.encode("ascii"), len(data)) + data


def u32(name, value):
    return field(name, struct.pack(">I", value & MASK))


def u16(name, value):
    return field(name, struct.pack(">H", value & 0xFFFF))


def names(*items):
    return b"".join(s.encode() + b"\0" for s in items)


def write(msg_type, ssrc, fields, constant, sequence=SEQUENCE_SENT, scramble=True):
    """A datagram from a list of encoded fields (field(), u32(), u16())."""
    body = b"".join(fields)
    flags = FLAG_SCRAMBLED if scramble else 0
    header = struct.pack(">BBH4sIBBH", 0x00, 0x7F, sequence, b"RVCP", ssrc, flags, 0, msg_type)
    if scramble:
        body = keystream_xor(body, ssrc, sequence, constant)
    return header + body


def read(datagram, constant):
    """(header dict, [(tag, bytes)]) or None when the header is not accepted."""
    if len(datagram) < HEADER or len(datagram) > MAX_DATAGRAM:
        return None
    b0, b1, seq, magic, ssrc, flags, reserved, msg_type = struct.unpack(">BBH4sIBBH", datagram[:HEADER])
    if b0 != 0 or b1 != 0x7F or magic != b"RVCP" or flags & 0x7F or reserved:
        return None
    body = datagram[HEADER:]
    if flags & FLAG_SCRAMBLED:
        body = keystream_xor(body, ssrc, seq, constant)
    fields = []
    pos = 0
    while pos + 4 <= len(body):
        name, length = struct.unpack(">2sH", body[pos:pos + 4])
        if pos + 4 + length > len(body):
            break
        fields.append((name.decode("latin-1"), body[pos + 4:pos + 4 + length]))
        pos += 4 + length
    header = {"sequence": seq, "ssrc": ssrc, "flags": flags, "type": msg_type}
    return header, fields


def main(argv):
    if argv[1] == "isaac":
        gen = Isaac(seed=[int(s) for s in argv[2:]])
        print("\n".join(str(gen.next()) for _ in range(1000)))
    elif argv[1] == "keystream":
        ssrc, seq, constant, n = (int(s, 0) for s in argv[2:6])
        gen = Isaac(a=ssrc, b=seq, c=constant, keep=True)
        print("\n".join(str(gen.next()) for _ in range(n)))
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
