"""The client end of the core link for the test stand-ins, written from the datagram
format: an 8-byte little-endian header (slot, packet type, sequence, source type,
destination) in front of a message whose first u32 is its code. Not a hub, and not a
parser of any message's meaning beyond its code.

Every stand-in keeps a record, one JSON object a line, of what it received and sent, so
that a test can assert on it; the record is flushed after each line."""

import json
import socket
import struct
import time

CONNECT, DISCONNECT, KEEPALIVE, SERVER_CLOSED, DATA = 0, 1, 2, 3, 4
NO_SLOT = 0xFF
CONTROL = 0xFFFF
HUB = ("127.0.0.1", 7999)


class Record:
    def __init__(self, path):
        self.out = open(path, "a", buffering=1) if path else None

    def write(self, **entry):
        if self.out is None:
            return
        entry["t"] = round(time.monotonic(), 6)
        self.out.write(json.dumps(entry, sort_keys=True) + "\n")


class CoreLink:
    """A client of the hub on 127.0.0.1:7999 of the given type."""

    def __init__(self, client_type, record):
        self.type = client_type
        self.record = record
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.slot = NO_SLOT
        self.sequence = 0
        self.lost = 0

    def fileno(self):
        return self.sock.fileno()

    def _send(self, packet_type, destination, payload):
        header = struct.pack("<BBHHH", self.slot, packet_type, self.sequence & 0xFFFF, self.type, destination)
        self.sequence += 1
        self.sock.sendto(header + payload, HUB)

    def connect(self, deadline_s=10.0):
        """Retries until the hub answers with a slot; False on refusal or time-out."""
        limit = time.monotonic() + deadline_s
        while time.monotonic() < limit:
            self.slot, self.sequence = NO_SLOT, 0
            self._send(CONNECT, CONTROL, struct.pack("<I", self.type))
            self.sock.settimeout(0.2)
            try:
                data, _ = self.sock.recvfrom(65535)
            except socket.timeout:
                continue
            finally:
                self.sock.settimeout(None)
            if len(data) == 12 and data[1] == CONNECT:
                slot = struct.unpack_from("<i", data, 8)[0]
                if slot < 0:
                    return False
                self.slot = slot
                self.record.write(event="attached", slot=slot)
                return True
        return False

    def send(self, code, body=b"", destination=0):
        payload = struct.pack("<I", code) + body
        self._send(DATA, destination, payload)
        self.record.write(dir="tx", code=code, dest=destination, hex=body.hex())

    def receive(self):
        """One packet from the hub: (code, body) for a data message, None otherwise;
        keep-alives are answered here. Raises EOFError when the hub closed or dropped us."""
        data, _ = self.sock.recvfrom(200000)
        if len(data) < 8:
            return None
        packet_type = data[1]
        if packet_type == KEEPALIVE:
            self._send(KEEPALIVE, CONTROL, struct.pack("<I", self.lost))
            return None
        if packet_type in (SERVER_CLOSED, DISCONNECT):
            self.record.write(event="closed", packet=packet_type)
            # The hub that closes waits for its clients to leave, as the unit's own do.
            if packet_type == SERVER_CLOSED:
                self._send(DISCONNECT, CONTROL, b"")
            raise EOFError()
        if packet_type != DATA or len(data) < 12:
            return None
        source = struct.unpack_from("<H", data, 4)[0]
        code = struct.unpack_from("<I", data, 8)[0]
        body = data[12:]
        self.record.write(dir="rx", code=code, src=source, hex=body.hex())
        return code, body


def ipv4_text(address):
    return socket.inet_ntoa(struct.pack("!I", address))


def ipv4_value(text):
    return struct.unpack("!I", socket.inet_aton(text))[0]


def parse_networks(texts):
    """['10.99.0.0/16', ...] -> [(network, mask)] in host order."""
    nets = []
    for text in texts:
        base, _, bits = text.partition("/")
        bits = int(bits or 32)
        mask = (0xFFFFFFFF << (32 - bits)) & 0xFFFFFFFF if bits else 0
        nets.append((ipv4_value(base) & mask, mask))
    return nets


def allowed(address, nets):
    return any((address & mask) == net for net, mask in nets)


class Control:
    """The test's command socket of a stand-in: one text command a datagram on
    127.0.0.1:<port>, answered with "ok" or an error text."""

    def __init__(self, port):
        self.sock = None
        if port:
            self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            self.sock.bind(("127.0.0.1", port))

    def fileno(self):
        return self.sock.fileno()

    def serve(self, link, command):
        """Answers one command: `msg CODE DESTINATION HEX` sends any message; others go to
        command(words), which acts and returns True, or False for an unknown command."""
        data, sender = self.sock.recvfrom(65535)
        words = data.decode("latin-1").split()
        reply = "ok"
        try:
            if words[0] == "msg":
                link.send(int(words[1]), bytes.fromhex(words[3] if len(words) > 3 else ""), int(words[2]))
            elif not command(words):
                reply = "unknown command"
        except (IndexError, ValueError, struct.error) as error:
            reply = "bad command: %s" % error
        self.sock.sendto(reply.encode(), sender)
