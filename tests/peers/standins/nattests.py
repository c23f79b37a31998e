"""The directory-server stand-in's side of NAT detection: the test addresses it names
(its own address with two ports, a second address with two ports, each of them a socket
it listens on), the public-address request, the two pings and the NAT report. Which
ping gets an answer and which public address an answer shows is the test's scenario
(command `nat-scenario PING1 PING2 TEST`):

- PING1: answer | silent
- PING2: same | other | silent (other: the public port seen plus 1000, plus the test
  port's place among the test ports when a test address answers)
- TEST: same | other | silent, the answer to the port or address test that follows an
  unanswered ping

Not a NAT: every answer goes straight back to the sender; the scenario only chooses
what the answer says."""

import socket

import rvcp

TEST_ADDRESSES, PUBLIC_ADDRESS, PING1, PING2, NAT_REPORT = 13104, 13000, 13100, 13101, 13102
PUBLIC_ADDRESS_REPLY, TEST_ADDRESSES_REPLY = 3000, 3100
OTHER_PORT_SHIFT = 1000


def ipv4_value(text):
    return int.from_bytes(socket.inet_aton(text), "big")


class NatTests:
    def __init__(self, server, first_address, second_address, ports):
        self.server = server
        self.first, self.second = first_address, second_address
        self.ports = ports  # P1, P2, P3, P4
        self.ping1, self.ping2, self.test = "answer", "same", "same"
        self.sockets = {}
        if second_address:
            for address, port in [(first_address, p) for p in range(ports[0], ports[1] + 1)] + \
                                 [(second_address, p) for p in range(ports[2], ports[3] + 1)]:
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                sock.bind((address, port))
                self.sockets[sock] = (address, port)

    def scenario(self, args):
        if len(args) != 3 or args[0] not in ("answer", "silent") or \
                any(a not in ("same", "other", "silent") for a in args[1:]):
            return False
        self.ping1, self.ping2, self.test = args
        return True

    def answer(self, request, how, sock=None):
        """The public-address reply (3000) with the request's RQ and the sender's address,
        its port moved when the scenario says other; none when silent."""
        if how == "silent":
            self.server.record.write(event="nat-silent", type=request.type,
                                     ip=ipv4_value(request.source[0]), port=request.source[1])
            return
        # Another port for each test address, so that two "other" answers differ too.
        shift = OTHER_PORT_SHIFT + (self.sockets[sock][1] - self.ports[0] + 1 if sock else 0)
        port = request.source[1] + (shift if how == "other" else 0)
        fields = [rvcp.u32("RQ", request.number("RQ")), rvcp.u32("IP", ipv4_value(request.source[0])),
                  rvcp.u16("PT", port & 0xFFFF)]
        self.server.send(PUBLIC_ADDRESS_REPLY, fields, request.source, request.type, via=sock)

    def on_test_addresses(self, request):
        p1, p2, p3, p4 = self.ports
        fields = [rvcp.u32("I1", ipv4_value(self.first)), rvcp.u16("P1", p1), rvcp.u16("P2", p2),
                  rvcp.u32("I2", ipv4_value(self.second or self.first)), rvcp.u16("P3", p3),
                  rvcp.u16("P4", p4)]
        self.server.send(TEST_ADDRESSES_REPLY, fields, request.source, request.type)

    def on_public_address(self, request):
        self.answer(request, "same")

    def on_ping1(self, request):
        self.answer(request, "same" if self.ping1 == "answer" else "silent")

    def on_ping2(self, request):
        self.answer(request, self.ping2)

    def on_report(self, request):
        self.server.record.write(event="nat-report", nt=request.number("NT"),
                                 ip=ipv4_value(request.source[0]), port=request.source[1])

    def on_test_socket(self, sock):
        """A public-address request at a test address: the port or the address test."""
        data, source = sock.recvfrom(65535)
        request = self.server.parse(data, source, self.sockets[sock])
        if request is not None and request.type == PUBLIC_ADDRESS:
            self.answer(request, self.test, sock)


def handlers():
    """The request types this module answers, by the server's method names."""
    return {TEST_ADDRESSES: "on_test_addresses", PUBLIC_ADDRESS: "on_public_address",
            PING1: "on_ping1", PING2: "on_ping2", NAT_REPORT: "on_report"}
