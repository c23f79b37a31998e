"""Reads the web process's meter stream ("/tlr/mtr") with raw sockets, the meter block
written through a System V segment of its own (ctypes), and checks a scenario.
Exit status 0 when every check held; the first failed check is printed.

Usage: meter_stream.py <scenario> <web port>
  texts     the header byte for byte, the block texts, the intervals, /tlr/tlrp unanswered
  lifetime  the end after the duration, a huge duration, the 33rd client, a stalled client
The meter block is written through the unit's segment (unit_checks.meter_words)."""

import socket
import subprocess
import sys
import time

from unit_checks import check, meter_words, run, wait_until

HEADER = (b"HTTP/1.1 200 OK\r\nConnection: close\r\nCache-Control: no-cache\r\n"
          b"Access-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n\r\n")
HEADER_SIZE = 2000


def set_words(meters, *words):
    for i, w in enumerate(words):
        meters[i] = w & 0xFFFFFFFF


class Stream:
    """One "/tlr/mtr" client: the header, then the blocks with their arrival times."""

    def __init__(self, port, query="", rcvbuf=None, path="/tlr/mtr"):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if rcvbuf is not None:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        self.sock.connect(("127.0.0.1", port))
        target = path + ("?" + query if query else "")
        self.sock.sendall(("GET %s HTTP/1.0\r\nHost: unit\r\n\r\n" % target).encode())
        self.data = b""
        self.closed = False

    def read(self, timeout):
        """Reads what arrives within timeout: True when something did."""
        self.sock.settimeout(timeout)
        try:
            got = self.sock.recv(65536)
        except socket.timeout:
            return False
        except ConnectionResetError:
            got = b""
        if not got:
            self.closed = True
            return False
        self.data += got
        return True

    def header(self, seconds=5):
        limit = time.monotonic() + seconds
        while len(self.data) < HEADER_SIZE and not self.closed and time.monotonic() < limit:
            self.read(0.2)
        check(len(self.data) >= HEADER_SIZE, "no whole header: %r" % self.data[:200])
        head, self.data = self.data[:HEADER_SIZE], self.data[HEADER_SIZE:]
        return head

    def blocks(self, count, seconds):
        """(arrival time, text) of the next count blocks; fewer when the stream ended."""
        got = []
        limit = time.monotonic() + seconds
        while len(got) < count and time.monotonic() < limit:
            while b"\n\n" in self.data and len(got) < count:
                block, self.data = self.data.split(b"\n\n", 1)
                got.append((time.monotonic(), block + b"\n\n"))
            if len(got) >= count or self.closed:
                break
            self.read(0.05)
        return got

    def until_closed(self, seconds):
        limit = time.monotonic() + seconds
        while not self.closed and time.monotonic() < limit:
            self.read(0.2)
        return self.closed

    def close(self):
        self.sock.close()


def block_text(och, ich):
    return ("MTR OCH 1 PEEK:%d:%d\nMTR ICH 1 PEEK:%d:%d\n\n" % (och + ich)).encode()


def mean_gap(blocks):
    times = [t for t, _ in blocks]
    return (times[-1] - times[0]) / (len(times) - 1)


def check_interval(port, query, expected_ms, count):
    stream = Stream(port, query)
    stream.header()
    blocks = stream.blocks(count, 10 + count * expected_ms / 100)
    stream.close()
    check(len(blocks) == count, "%s: %d of %d blocks" % (query, len(blocks), count))
    # Arrival times of a loaded machine can only come late; the first block goes out at
    # once, so it is left out.
    gap = mean_gap(blocks[1:]) * 1000
    check(gap >= expected_ms * 0.9, "%s: blocks every %.1f ms, %d asked" % (query, gap, expected_ms))
    check(gap <= expected_ms * 2 + 30, "%s: blocks every %.1f ms" % (query, gap))


def texts(port, meters):
    set_words(meters, 0, 0, 0, 0)
    stream = Stream(port)
    check(stream.header() == HEADER + b" " * (HEADER_SIZE - 1 - len(HEADER)) + b"\n",
          "the header differs")
    cases = [
        # words at offsets 0, 4, 8, 12; the high halves must not show
        ((0x1234FFF6, 0xABCD012C, 0x00018000, 0xFFFF7FFF), ((-32768, 32767), (-10, 300))),
        ((0x00000001, 0x0000FFFF, 0x7FFF0000, 0x00000064), ((0, 100), (1, -1))),
    ]
    for words, (och, ich) in cases:
        set_words(meters, *words)
        want = block_text(och, ich)
        blocks = stream.blocks(3, 10)
        check(len(blocks) == 3, "the stream stopped")
        check(blocks[-1][1] == want, "block %r, %r expected" % (blocks[-1][1], want))
    stream.close()
    check_interval(port, "", 1000, 4)
    check_interval(port, "interval=10", 25, 41)
    check_interval(port, "interval=65536", 25, 41)
    check_interval(port, "x=1&interval=200&Interval=5&intervals=5", 200, 8)
    quiet = Stream(port, path="/tlr/tlrp")
    other = Stream(port, path="/tlr/other")
    check(not quiet.read(1.0) and not quiet.closed, "/tlr/tlrp was answered")
    check(not other.read(0.2) and not other.closed, "/tlr/other was answered")
    quiet.close()
    other.close()


def server_side(port, state):
    """The connections of the web port in that TCP state, seen from the server's end."""
    out = subprocess.run(["ss", "-H", "-tn", "state", state, "sport", "=", ":%d" % port],
                         capture_output=True, text=True, check=True).stdout
    return len(out.splitlines())


def lifetime(port, meters):
    set_words(meters, 1, 2, 3, 4)
    ending = Stream(port, "duration=1&interval=100")
    start = time.monotonic()
    ending.header()
    check(ending.until_closed(10), "the stream did not end after its duration")
    took = time.monotonic() - start
    check(0.9 <= took <= 5, "the stream of 1 s ended after %.2f s" % took)
    count = ending.data.count(b"\n\n")
    check(8 <= count <= 13, "%d blocks in 1 s at 100 ms" % count)
    ending.close()

    huge = Stream(port, "duration=4294967296&interval=25")
    huge.header()
    check(len(huge.blocks(20, 10)) == 20 and not huge.closed, "a huge duration ended the stream")
    huge.close()
    # A client that went away is noticed at its next send or two.
    wait_until(lambda: server_side(port, "close-wait") == 0, 10, "the closed client stayed")

    many = [Stream(port, "interval=500") for _ in range(31)]
    for s in many:
        s.header()
    # Small send buffers for the connections from now on, in this test's own network
    # namespace, so that the stalled client fills its buffers in seconds.
    with open("/proc/sys/net/ipv4/tcp_wmem", "w") as wmem:
        wmem.write("4096 4096 4096")
    stalled = Stream(port, "interval=25", rcvbuf=2048)
    stalled.header()
    extra = Stream(port, "interval=25")
    extra.header()
    check(extra.until_closed(5) and extra.data == b"", "the 33rd client was served")
    extra.close()
    # The stalled client reads no more; once its window and the send buffer are full it
    # is dropped, and the others go on meanwhile.
    limit = time.monotonic() + 120
    while server_side(port, "established") > 31:
        check(time.monotonic() < limit, "the stalled client was never dropped")
        for s in many:
            check(len(s.blocks(1, 5)) == 1, "a reader starved beside the stalled client")
    print("stalled client dropped after %.1f s" % (time.monotonic() - limit + 120))
    for s in many:
        check(len(s.blocks(2, 5)) == 2, "a reader stopped after the stalled one was dropped")
        s.close()
    stalled.close()


def main():
    return run({"texts": texts, "lifetime": lifetime}, sys.argv[1], int(sys.argv[2]), meter_words())


if __name__ == "__main__":
    sys.exit(main())
