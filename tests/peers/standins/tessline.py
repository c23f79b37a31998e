#!/usr/bin/env python3
"""Test stand-in of the audio-routing daemon: a TCP server on port 93 of the unit's
network that speaks the daemon's line protocol to `hardware`. It records every received
segment (one read of the socket) and every line with the segment it came in, answers
the VER, SRC, DST and CFG GPO queries from a state the test sets, and on command sends
unsolicited GPO, SRC, DST and CFG GPO lines, partial and overlong lines or any bytes,
closes the connection, or stops listening. Not a router: commands change nothing but
the record.

Commands (one a datagram on the control port, answered "ok"):
  src N ADDR NAME        state of source N (ADDR dotted, NAME may hold blanks)
  dst N ADDR NAME        state of destination N
  gpocfg N SOURCE        state of GPO port N's source
  send-src N / send-dst N / send-gpocfg N   that state's line, unsolicited
  gpo N PINS             a GPO state line ("gpo 2 HHLLx")
  raw HEX                any bytes as they are (partial lines, CR, LF, ...)
  overlong N             N characters without a line end
  flood N HEX            the bytes HEX N times over, in one send
  close                  closes the connection (the listener stays)
  unlisten               closes the listener and the connection"""

import argparse
import select
import signal
import socket
import sys

from corelink import Control, Record

PORT = 93


class Daemon:
    def __init__(self, args):
        self.record = Record(args.record)
        self.control = Control(args.control)
        self.listener = None
        if not args.no_listen:
            self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            self.listener.bind(("127.0.0.1", args.port))
            self.listener.listen(4)
        self.peer = None
        self.pending = b""
        self.segment = 0
        self.sources = {}
        self.destinations = {}
        self.gpo_sources = {}
        self.version = 'VER TLRP:1.0 DEVN:"Routing stand-in" SYSV:1.0 NSRC:2/2 NDST:2 NGPI:2 NGPO:2'

    def log(self, text):
        print("tessline: " + text, flush=True)
        self.record.write(event="log", text=text)

    # ---- lines to the unit ----

    def source_line(self, n):
        address, name = self.sources.get(n, ("0.0.0.0", ""))
        enabled = 0 if address == "0.0.0.0" else 1
        return 'SRC %d PSNM:"%s" RTPE:%d RTPA:"%s" NCHN:2 RTPP:240' % (n, name, enabled, address)

    def destination_line(self, n):
        address, name = self.destinations.get(n, ("0.0.0.0", ""))
        return 'DST %d NAME:"%s" ADDR:"%s" NCHN:2' % (n, name, address)

    def gpo_source_line(self, n):
        return 'CFG GPO %d SRCA:"%s"' % (n, self.gpo_sources.get(n, "0.0.0.0/0"))

    def send(self, data):
        if self.peer is None:
            self.log("nothing connected")
            return
        self.record.write(event="sent", hex=data.hex())
        self.peer.sendall(data)

    def send_line(self, line):
        self.send((line + "\r\n").encode("latin-1"))

    # ---- lines from the unit ----

    def answer(self, line):
        if line == "VER":
            self.send_line(self.version)
        elif line == "SRC":
            for n in sorted(self.sources) or [1]:
                self.send_line(self.source_line(n))
        elif line == "DST":
            for n in sorted(self.destinations) or [1]:
                self.send_line(self.destination_line(n))
        elif line == "CFG GPO":
            for n in (1, 2):
                self.send_line(self.gpo_source_line(n))

    def on_data(self, data):
        self.record.write(event="segment", segment=self.segment, text=data.decode("latin-1"))
        self.pending += data
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            text = line.rstrip(b"\r").decode("latin-1")
            self.record.write(event="line", segment=self.segment, text=text)
            self.answer(text)
        self.segment += 1

    def drop_peer(self, why):
        if self.peer is not None:
            self.peer.close()
            self.peer = None
            self.log(why)

    # ---- the test's commands ----

    def command(self, words):
        verb = words[0]
        if verb in ("src", "dst"):
            table = self.sources if verb == "src" else self.destinations
            table[int(words[1])] = (words[2], " ".join(words[3:]))
        elif verb == "gpocfg":
            self.gpo_sources[int(words[1])] = words[2]
        elif verb == "send-src":
            self.send_line(self.source_line(int(words[1])))
        elif verb == "send-dst":
            self.send_line(self.destination_line(int(words[1])))
        elif verb == "send-gpocfg":
            self.send_line(self.gpo_source_line(int(words[1])))
        elif verb == "gpo":
            self.send_line("GPO %d %s" % (int(words[1]), words[2]))
        elif verb == "raw":
            self.send(bytes.fromhex(words[1]))
        elif verb == "flood":
            self.send(bytes.fromhex(words[2]) * int(words[1]))
        elif verb == "overlong":
            self.send(b"Z" * int(words[1]))
        elif verb == "close":
            self.drop_peer("connection closed")
        elif verb == "unlisten":
            self.drop_peer("connection closed")
            if self.listener is not None:
                self.listener.close()
                self.listener = None
        else:
            return False
        return True

    def run(self):
        self.log("ready")
        while True:
            sources = [self.control.sock] if self.control.sock else []
            if self.listener is not None:
                sources.append(self.listener)
            if self.peer is not None:
                sources.append(self.peer)
            readable, _, _ = select.select(sources, [], [])
            for source in readable:
                if source is self.control.sock:
                    self.control.serve(None, self.command)
                elif source is self.listener:
                    peer, _ = self.listener.accept()
                    if self.peer is not None:
                        self.peer.close()
                    self.peer, self.pending = peer, b""
                    self.log("connected")
                elif source is self.peer:
                    try:
                        data = self.peer.recv(65536)
                    except OSError:
                        data = b""
                    if data:
                        self.on_data(data)
                    else:
                        self.drop_peer("connection ended by the unit")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--record", help="JSON-lines record of what was received and sent")
    parser.add_argument("--control", type=int, required=True, help="command port on 127.0.0.1 (0: none)")
    parser.add_argument("--port", type=int, default=PORT, help="listening port (93)")
    parser.add_argument("--no-listen", action="store_true", help="do not listen at all")
    # Stopped with the unit it stands in for: SIGTERM ends it as an orderly end.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    Daemon(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
