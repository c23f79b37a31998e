#!/usr/bin/env python3
"""A faulty loop cable between two serial adapters, for the tests: two pseudo-terminals
linked at the given paths, whose bytes are carried across as a cable would, with one
fault on the way from the first to the second.

    serial_forwarder.py LINK_A LINK_B FAULT COUNT

FAULT is one of
    none     carries every byte
    extra    adds a character 'X' after the COUNT-th byte
    drop     drops the COUNT-th byte
    hangup   hangs up both terminals (and removes their links) after COUNT bytes
    late     links the second terminal only COUNT ms after the first
Ends on SIGTERM, removing the links.
"""
import os
import select
import signal
import sys
import time
import tty


def terminal(link):
    master, slave = os.openpty()
    # The forwarder's own hold on the far side, raw, so that nothing echoes back while
    # the program under test has not set it up yet.
    tty.setraw(slave)
    if os.path.lexists(link):
        os.unlink(link)
    return master, slave, os.ttyname(slave)


def main():
    link_a, link_b, fault, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    links = []

    def finish(*_):
        for link in links:
            if os.path.lexists(link):
                os.unlink(link)
        sys.exit(0)

    signal.signal(signal.SIGTERM, finish)
    a, a_slave, a_name = terminal(link_a)
    b, b_slave, b_name = terminal(link_b)
    os.symlink(a_name, link_a)
    links.append(link_a)
    b_due = time.monotonic() + (count / 1000.0 if fault == 'late' else 0)
    carried = 0
    while True:
        if link_b not in links and time.monotonic() >= b_due:
            os.symlink(b_name, link_b)
            links.append(link_b)
        ready, _, _ = select.select([a, b], [], [], 0.01)
        for source in ready:
            data = os.read(source, 4096)
            if source == b:
                os.write(a, data)
                continue
            out = bytearray()
            for byte in data:
                carried += 1
                if fault == 'drop' and carried == count:
                    continue
                out.append(byte)
                if fault == 'extra' and carried == count:
                    out.append(ord('X'))
            os.write(b, bytes(out))
            if fault == 'hangup' and carried >= count:
                for link in links:
                    os.unlink(link)
                links.clear()
                for fd in (a, b, a_slave, b_slave):
                    os.close(fd)
                # Stays until it is ended, as an unplugged cable does.
                while True:
                    time.sleep(1)


if __name__ == '__main__':
    main()
