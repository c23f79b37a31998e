#!/usr/bin/env python3
"""Test stand-in of the audio engine `codec` (client type 2): it owns the unit's
call-signalling socket and carries every call-signalling datagram between the network
and `telephony` (type 6) as core messages, sends small RTP streams on request, and sends
only to the loopback range and the test subnets named on its command line. Not an audio
engine: media carries no audio, and only what the call engine relies on is played."""

import argparse
import select
import socket
import struct
import sys
import time

from corelink import CoreLink, Control, Record, allowed, ipv4_text, ipv4_value, parse_networks

CODEC, TELEPHONY = 2, 6
MSG_PRESENCE, MSG_SERVER_KNOWN, MSG_RVCP, MSG_RVCP_TO_CODEC = 12, 24, 70, 71
MSG_MEDIA_SEEN, MSG_CODEC_TEXTS, MSG_DIRECTORY = 87, 95, 132
MSG_MEDIA_START, MSG_MEDIA_STOP, MSG_PUSH_START, MSG_PUSH_STOP = 125, 126, 135, 136
LOGGED = {127: "media parameters", 137: "push parameters", 138: "push parameters", 145: "peer codec text"}
MAX_RVCP = 1500
DEFAULT_LISTEN = 9150
DEFAULT_SERVER_PORT = 24308


def is_rvcp(data):
    return 8 <= len(data) <= MAX_RVCP and data[0:2] == b"\x00\x7f" and data[4:8] == b"RVCP"


class Media:
    """One RTP stream from a local socket to a peer, and whether the peer's first
    packet has been reported."""

    def __init__(self, local_port, ip, port, kind):
        self.local_port, self.ip, self.port, self.kind = local_port, ip, port, kind
        self.sequence, self.timestamp = 0, 0
        self.ssrc = 0x51A00000 | (port & 0xFFFF)
        self.next_at = time.monotonic()

    def packet(self):
        header = struct.pack("!BBHII", 0x80, 0, self.sequence & 0xFFFF, self.timestamp & 0xFFFFFFFF, self.ssrc)
        self.sequence += 1
        self.timestamp += 160
        return header + b"\xff" * 160


class Codec:
    def __init__(self, args):
        self.args = args
        self.record = Record(args.record)
        self.link = CoreLink(CODEC, self.record)
        self.control = Control(args.control)
        self.nets = parse_networks(["127.0.0.0/8"] + args.allow)
        self.listen = args.listen or DEFAULT_LISTEN
        self.sockets = {}
        self.server = None
        self.media = {}       # (kind, ip, port) -> Media
        self.seen = set()     # (ip, port) whose first media packet was reported
        self.interval = args.media_interval_ms / 1000.0

    def log(self, text):
        print("codec: " + text, flush=True)
        self.record.write(event="log", text=text)

    def socket_for(self, local_port):
        port = local_port or self.listen
        sock = self.sockets.get(port)
        if sock is None:
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sock.bind(("0.0.0.0", port))
            self.sockets[port] = sock
            self.log("socket bound to port %d" % port)
        return sock

    def set_server(self, ip, port):
        self.server = (ip, port or DEFAULT_SERVER_PORT)
        self.log("directory server %s:%d" % (ipv4_text(ip), self.server[1]))
        if self.link.slot != 0xFF:
            self.link.send(MSG_SERVER_KNOWN, struct.pack("<I", ip))

    def resolve(self, ip, port):
        """The destination of a datagram; port 0 names the directory server."""
        if port != 0:
            if ip == 0:
                self.log("dropped datagram to address 0 port %d" % port)
                return None
            return ip, port
        if self.server is None:
            self.log("dropped datagram for the directory server: no server known")
            return None
        return (self.server[0], self.server[1]) if ip == 0 else (ip, self.server[1])

    def send_wire(self, local_port, ip, port, data, what):
        if not allowed(ip, self.nets):
            self.log("refused destination %s:%d (not a test network)" % (ipv4_text(ip), port))
            self.record.write(event="refused", ip=ip, port=port)
            return
        sock = self.socket_for(local_port)
        try:
            sock.sendto(data, (ipv4_text(ip), port))
        except OSError as error:
            self.log("send to %s:%d failed: %s" % (ipv4_text(ip), port, error))
            return
        if what != "media":
            self.record.write(event="wire-tx", ip=ip, port=port, local=sock.getsockname()[1], hex=data.hex())

    # ---- messages of the hub
    def on_message(self, code, body):
        if code == MSG_PRESENCE and len(body) >= 4:
            if struct.unpack_from("<I", body)[0] & (1 << TELEPHONY):
                self.send_texts()
        elif code in (MSG_RVCP_TO_CODEC, MSG_RVCP):
            self.on_datagram(code, body)
        elif code == MSG_DIRECTORY:
            host, _, rest = body.partition(b"\0")
            port = struct.unpack_from("<H", rest)[0] if len(rest) >= 2 else DEFAULT_SERVER_PORT
            try:
                self.set_server(ipv4_value(host.decode("latin-1")), port)
            except OSError:
                self.log("directory server %r is not an address" % host)
        elif code in (MSG_MEDIA_START, MSG_PUSH_START) and len(body) >= 8:
            ip, port = struct.unpack_from("<IH", body)
            local = struct.unpack_from("<H", body, 6)[0] if len(body) >= 8 else 0
            kind = "media" if code == MSG_MEDIA_START else "push"
            self.media[(kind, ip, port)] = Media(local, ip, port, kind)
            self.log("%s started to %s:%d from port %d" % (kind, ipv4_text(ip), port, local or self.listen))
        elif code in (MSG_MEDIA_STOP, MSG_PUSH_STOP) and len(body) >= 6:
            ip, port = struct.unpack_from("<IH", body)
            kind = "media" if code == MSG_MEDIA_STOP else "push"
            stopped = self.media.pop((kind, ip, port), None)
            self.seen.discard((ip, port))
            self.log("%s stopped to %s:%d%s" % (kind, ipv4_text(ip), port, "" if stopped else " (not running)"))
        elif code in LOGGED:
            self.log("%s: %s" % (LOGGED[code], body.hex()))

    def on_datagram(self, code, body):
        least = 6 if code == MSG_RVCP_TO_CODEC else 8
        if len(body) < least:
            self.log("short message %d dropped" % code)
            return
        ip, port = struct.unpack_from("<IH", body)
        local = struct.unpack_from("<H", body, 6)[0] if code == MSG_RVCP else 0
        destination = self.resolve(ip, port)
        if destination is not None:
            self.send_wire(local, destination[0], destination[1], body[least:], "rvcp")

    def send_texts(self):
        texts = b"".join(t.encode() + b"\0" for t in self.args.text)
        self.link.send(MSG_CODEC_TEXTS, texts, TELEPHONY)

    # ---- the network
    def on_wire(self, sock):
        data, (host, port) = sock.recvfrom(65535)
        ip = ipv4_value(host)
        local = sock.getsockname()[1]
        if is_rvcp(data):
            self.record.write(event="wire-rx", ip=ip, port=port, local=local, hex=data.hex())
            self.link.send(MSG_RVCP, struct.pack("<IHH", ip, port, local) + data, TELEPHONY)
            return
        self.record.write(event="wire-rx-other", ip=ip, port=port, local=local, length=len(data))
        running = any(m.ip == ip and m.port == port for m in self.media.values())
        if running and (ip, port) not in self.seen:
            self.seen.add((ip, port))
            self.link.send(MSG_MEDIA_SEEN, struct.pack("<IH", ip, port), TELEPHONY)

    def send_media(self):
        now = time.monotonic()
        for media in list(self.media.values()):
            while media.next_at <= now:
                self.send_wire(media.local_port, media.ip, media.port, media.packet(), "media")
                media.next_at += self.interval

    # ---- the test's commands
    def on_command(self, words):
        if words[0] == "quality":  # quality DESTINATION and nine values
            self.link.send(34, struct.pack("<9I", *[int(v) for v in words[2:11]]), int(words[1]))
        elif words[0] == "lock":  # lock DESTINATION VALUE
            self.link.send(32, struct.pack("<I", int(words[2])), int(words[1]))
        elif words[0] == "texts":
            self.send_texts()
        else:
            return False
        return True

    def run(self):
        self.socket_for(0)
        if self.args.server:
            host, _, port = self.args.server.partition(":")
            self.server = (ipv4_value(host), int(port or DEFAULT_SERVER_PORT))
        if not self.link.connect():
            self.log("cannot attach to the core")
            return 1
        if self.server:
            self.link.send(MSG_SERVER_KNOWN, struct.pack("<I", self.server[0]))
        self.log("ready")
        while True:
            sources = [self.link] + list(self.sockets.values())
            if self.control.sock:
                sources.append(self.control)
            wait = None
            if self.media:
                wait = max(0.0, min(m.next_at for m in self.media.values()) - time.monotonic())
            readable, _, _ = select.select(sources, [], [], wait)
            for source in readable:
                if source is self.link:
                    try:
                        message = self.link.receive()
                    except EOFError:
                        self.log("core closed the link")
                        return 0
                    if message:
                        self.on_message(*message)
                elif source is self.control:
                    self.control.serve(self.link, self.on_command)
                else:
                    self.on_wire(source)
            self.send_media()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--record", help="JSON-lines record of what was received and sent")
    parser.add_argument("--control", type=int, default=0, help="command port on 127.0.0.1")
    parser.add_argument("--listen", type=int, default=0, help="signalling port (0: 9150)")
    parser.add_argument("--server", help="directory server address[:port]")
    parser.add_argument("--allow", action="append", default=[], help="test subnet a.b.c.d/n")
    parser.add_argument("--text", action="append", default=[], help="a codec text of message 95")
    parser.add_argument("--media-interval-ms", type=float, default=20.0)
    return Codec(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
