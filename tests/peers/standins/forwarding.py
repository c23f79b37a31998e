"""The directory-server stand-in's side of the calls it carries between two registered
units: the forwarded contact request, the call signalling through the server (FWD_* in,
SRV_* out, with the port predictions that the test chooses), the relay (a socket of the
stand-in's own that carries the datagrams of both legs to each other), the relay's
cancel and errors, and the call-log replies with a chosen log frequency.

A forwarded message names its target by name and group (GN or DG with DN); the sender
is the registration whose public address the datagram came from. What goes out names
the sender (DG/GN, DN), carries the receiving unit's own SSRC in its header (as every
reply of the server does; a unit keys a call through the server with it; only the
forwarded contact request carries the caller's, which its contact requests then show)
and the sender's port predictions: by default the public address the server sees, its port as the most
recent one, no movement, and the local address and port the unit reported. Commands:

- predict NAME TAG=VALUE ...: the predictions reported about unit NAME (RP, PT, I2, P2,
  UC, DC, NP, XP, SC; PT, I2 and P2 also in the contact information about NAME)
- log-frequency VALUE: LF of the call-log replies (65535 by default: no log)
- relay-error request|cancel|none: answer the next relay requests or cancels with an
  error instead

Not a server's relay: one relay at a time, its legs told apart by the units'
addresses."""

import socket
import struct

import rvcp
from corelink import ipv4_text, ipv4_value

FWD_CONTACT_REQUEST, FWD_QUERY, FWD_READY, FWD_REJECT = 12101, 12102, 12103, 12104
RELAY_REQUEST, RELAY_REQUEST_OK, RELAY_CANCEL, RELAY_CANCEL_OK = 12106, 12107, 12109, 12110
BEGIN_CALL_LOG, WRITE_CALL_LOG = 12113, 12114
FWD_CALL, FWD_ALERTING, FWD_ACCEPT = 15000, 15001, 15002

SRV_CONTACT_REQUEST, SRV_QUERY, SRV_READY, SRV_CALL = 2002, 2003, 2004, 2005
SRV_ALERTING, SRV_ACCEPT, SRV_REJECT = 2006, 2007, 2008
SRV_RELAY_REQUEST, SRV_RELAY_REQUEST_OK, SRV_RELAY_REQUEST_ERR = 2009, 2010, 2011
SRV_RELAY_CANCEL, SRV_RELAY_CANCEL_OK, SRV_RELAY_CANCEL_ERR = 2012, 2013, 2014
SRV_FWDREQUEST_ERROR, BEGIN_CALL_LOG_OK, WRITE_CALL_LOG_OK = 2015, 2018, 2019

RC_NOT_FOUND = 103
NO_LOG = 65535
PREDICTION_TAGS = ("RP", "PT", "I2", "P2", "UC", "DC", "NP", "XP", "SC")
CAPABILITY_TAGS = ("DT", "DV", "SL", "RL")


def i32(name, value):
    return rvcp.field(name, struct.pack(">i", value))


class Relay:
    """The relay of one call: the two units' addresses and the last address each leg
    sent from."""

    def __init__(self, caller, called, request_id):
        self.caller, self.called, self.request_id = caller, called, request_id
        self.legs = {}      # unit address -> (host, port) it last sent from
        self.counts = {}    # unit address -> datagrams carried from it


class Forwarding:
    def __init__(self, server, relay_address):
        self.server = server
        self.predictions = {}   # name (lower case) -> {tag: value}
        self.log_frequency = NO_LOG
        self.relay_error = "none"
        self.relay = None
        self.sockets = {}
        if relay_address:
            host, _, port = relay_address.partition(":")
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            sock.bind((host, int(port)))
            self.sockets[sock] = (host, int(port))

    # ---- the test's commands
    def command(self, command, args):
        """True when the command was this module's and valid, False when invalid, None
        when it is not this module's."""
        if command == "predict":
            values = {}
            for item in args[1:]:
                tag, _, value = item.partition("=")
                if tag not in PREDICTION_TAGS:
                    return False
                values[tag] = rvcp_value(value)
            self.predictions.setdefault(args[0].lower(), {}).update(values)
        elif command == "log-frequency":
            self.log_frequency = int(args[0]) & 0xFFFF
        elif command == "relay-error":
            if args[0] not in ("request", "cancel", "none"):
                return False
            self.relay_error = args[0]
        else:
            return None
        return True

    # ---- who is who
    def target(self, request, group_tag):
        reg = self.server.registrations.get((request.text("DN").lower(), request.text(group_tag).lower()))
        if reg is None:
            self.server.log("no unit %s@%s to forward type %d to" %
                            (request.text("DN"), request.text(group_tag), request.type))
        return reg

    def sender(self, request):
        source = (ipv4_value(request.source[0]), request.source[1])
        for reg in self.server.registrations.values():
            if (reg.ip, reg.port) == source:
                return reg
        self.server.log("type %d from an unregistered unit" % request.type)
        return None

    def prediction(self, reg, tag):
        chosen = self.predictions.get(reg.name.lower(), {})
        if tag in chosen:
            return chosen[tag]
        return {"RP": reg.port, "PT": reg.port, "I2": reg.local_ip, "P2": reg.local_port,
                "UC": 0, "DC": 0, "NP": reg.port, "XP": reg.port, "SC": 1}.get(tag, 0)

    def forward(self, msg_type, fields, sender, target, request):
        ssrc = sender.ssrc if msg_type == SRV_CONTACT_REQUEST else target.ssrc
        self.server.send(msg_type, fields, (ipv4_text(target.ip), target.port), request.type, ssrc=ssrc)

    def names(self, sender, group_tag="DG"):
        return [rvcp.field(group_tag, sender.group), rvcp.field("DN", sender.name)]

    def predicted(self, sender, with_address):
        fields = []
        if with_address:
            fields += [rvcp.u32("IP", sender.ip), rvcp.u16("PT", self.prediction(sender, "PT"))]
        fields += [rvcp.u32("NT", sender.nat), rvcp.u32("SC", self.prediction(sender, "SC")),
                   rvcp.u16("RP", self.prediction(sender, "RP")),
                   rvcp.u16("NP", self.prediction(sender, "NP")),
                   rvcp.u16("XP", self.prediction(sender, "XP")),
                   i32("UC", self.prediction(sender, "UC")), rvcp.u16("PU", 0), rvcp.u16("NU", 0),
                   rvcp.u16("XU", 0), i32("DC", self.prediction(sender, "DC")), rvcp.u16("PD", 0),
                   rvcp.u16("ND", 0), rvcp.u16("XD", 0)]
        return fields

    def pair(self, request, group_tag):
        sender = self.sender(request)
        target = self.target(request, group_tag) if sender is not None else None
        return (sender, target) if target is not None else (None, None)

    # ---- forwarded contact request and the call through the server
    def on_fwd_contact_request(self, request):
        sender, target = self.pair(request, "GN")
        if sender is None:
            return self.server.send(SRV_FWDREQUEST_ERROR,
                                    [rvcp.u32("RQ", request.number("RQ")),
                                     rvcp.field("MS", "%s@%s not found" % (request.text("DN"), request.text("GN")))],
                                    request.source, request.type)
        self.forward(SRV_CONTACT_REQUEST,
                     [rvcp.u32("RQ", request.number("RQ")), rvcp.u32("IP", sender.ip),
                      rvcp.u16("PT", sender.port), rvcp.u32("NT", sender.nat)] + self.names(sender, "GN"),
                     sender, target, request)

    def on_capabilities(self, request):
        sender, target = self.pair(request, "DG")
        if sender is None:
            return
        fields = [rvcp.field(tag, request.fields[tag]) for tag in CAPABILITY_TAGS if tag in request.fields]
        out = SRV_QUERY if request.type == FWD_QUERY else SRV_READY
        self.forward(out, fields + self.names(sender), sender, target, request)

    def on_fwd_reject(self, request):
        sender, target = self.pair(request, "DG")
        if sender is None:
            return
        self.forward(SRV_REJECT, [rvcp.u32("RQ", request.number("RQ")), rvcp.u32("CC", request.number("CC")),
                                  rvcp.field("CT", request.fields.get("CT", b"\0"))] + self.names(sender),
                     sender, target, request)

    def on_fwd_call(self, request):
        """FWD_CALL, FWD_ALERTING and FWD_ACCEPT: SRV_CALL, SRV_ALERTING and SRV_ACCEPT with
        the sender's predictions."""
        sender, target = self.pair(request, "GN" if request.type == FWD_CALL else "DG")
        if sender is None:
            return
        out = {FWD_CALL: SRV_CALL, FWD_ALERTING: SRV_ALERTING, FWD_ACCEPT: SRV_ACCEPT}[request.type]
        fields = [rvcp.u32("RQ", request.number("RQ"))] + self.predicted(sender, out == SRV_CALL)
        fields += self.names(sender)
        fields += [rvcp.u32("I2", self.prediction(sender, "I2")), rvcp.u16("P2", self.prediction(sender, "P2"))]
        if out != SRV_ALERTING and "SF" in request.fields:
            fields.append(rvcp.field("SF", request.fields["SF"]))
        self.forward(out, fields, sender, target, request)

    # ---- the relay
    def relay_address(self):
        host, port = next(iter(self.sockets.values()))
        return ipv4_value(host), port

    def on_relay_request(self, request):
        sender, target = self.pair(request, "DG")
        if sender is None or not self.sockets or self.relay_error == "request":
            return self.server.send(SRV_RELAY_REQUEST_ERR, [rvcp.u32("RQ", request.number("RQ")),
                                                            rvcp.u16("RC", RC_NOT_FOUND),
                                                            rvcp.field("MS", "No relay")],
                                    request.source, request.type)
        if self.relay is None or self.relay.caller != sender.ip:
            self.relay = Relay(sender.ip, target.ip, request.number("RQ"))
            self.server.record.write(event="relay", caller=sender.ip, called=target.ip)
        ip, port = self.relay_address()
        self.forward(SRV_RELAY_REQUEST, [rvcp.u32("RQ", request.number("RQ")), rvcp.u32("IP", sender.ip),
                                         rvcp.u16("PT", sender.port), rvcp.u32("RI", ip), rvcp.u16("RP", port),
                                         rvcp.u32("SS", sender.ssrc)], sender, target, request)

    def other(self, reg):
        """The registration at the relay's other leg."""
        if self.relay is None:
            return None
        address = self.relay.called if reg.ip == self.relay.caller else self.relay.caller
        for candidate in self.server.registrations.values():
            if candidate.ip == address:
                return candidate
        return None

    def on_relay_request_ok(self, request):
        sender = self.sender(request)
        caller = self.other(sender) if sender is not None else None
        if caller is None:
            return
        ip, port = self.relay_address()
        self.forward(SRV_RELAY_REQUEST_OK, [rvcp.u32("RQ", request.number("RQ")), rvcp.u32("RI", ip),
                                            rvcp.u16("RP", port), rvcp.u32("SS", sender.ssrc)],
                     sender, caller, request)

    def on_relay_cancel(self, request):
        sender = self.sender(request)
        if sender is None:
            return
        rq = request.number("RQ")
        if self.relay is None or self.relay_error == "cancel":
            return self.server.send(SRV_RELAY_CANCEL_ERR, [rvcp.u32("RQ", rq), rvcp.u16("RC", RC_NOT_FOUND),
                                                           rvcp.field("MS", "No relay")],
                                    request.source, request.type)
        other = self.other(sender)
        self.server.send(SRV_RELAY_CANCEL_OK, [rvcp.u32("RQ", rq), rvcp.u32("SS", sender.ssrc)],
                         request.source, request.type)
        if other is not None:
            self.forward(SRV_RELAY_CANCEL, [rvcp.u32("RQ", rq), rvcp.u32("IP", sender.ip),
                                            rvcp.u16("PT", sender.port), rvcp.u32("SS", sender.ssrc)],
                         sender, other, request)

    def on_relay_cancel_ok(self, request):
        self.server.record.write(event="relay-closed", ip=ipv4_value(request.source[0]))
        self.relay = None

    def on_relay_socket(self, sock):
        """One datagram at the relay: to the other leg's last address (dropped until that
        leg has sent)."""
        data, source = sock.recvfrom(65535)
        ip = ipv4_value(source[0])
        relay = self.relay
        if relay is None or ip not in (relay.caller, relay.called):
            self.server.record.write(event="relay-refused", ip=ip, port=source[1], length=len(data))
            return
        relay.legs[ip] = source
        count = relay.counts.get(ip, 0) + 1
        relay.counts[ip] = count
        destination = relay.legs.get(relay.called if ip == relay.caller else relay.caller)
        if count == 1 or count % 100 == 0:
            self.server.record.write(event="relay-carried", ip=ip, port=source[1], count=count,
                                     to_ip=ipv4_value(destination[0]) if destination else 0,
                                     to_port=destination[1] if destination else 0)
        if destination is not None:
            sock.sendto(data, destination)

    # ---- the call log
    def on_call_log(self, request):
        out = BEGIN_CALL_LOG_OK if request.type == BEGIN_CALL_LOG else WRITE_CALL_LOG_OK
        if request.type == WRITE_CALL_LOG:
            self.server.record.write(event="call-log", lc=request.number("LC"),
                                     length=len(request.fields.get("LM", b"")))
        self.server.send(out, [rvcp.u16("LF", self.log_frequency)], request.source, request.type)


def rvcp_value(text):
    """A number of a command: decimal, 0x hex or a dotted address."""
    if text.count(".") == 3:
        return ipv4_value(text)
    return int(text, 0)


def handlers():
    """The request types this module answers, by its method names."""
    return {FWD_CONTACT_REQUEST: "on_fwd_contact_request", FWD_QUERY: "on_capabilities",
            FWD_READY: "on_capabilities", FWD_REJECT: "on_fwd_reject", FWD_CALL: "on_fwd_call",
            FWD_ALERTING: "on_fwd_call", FWD_ACCEPT: "on_fwd_call", RELAY_REQUEST: "on_relay_request",
            RELAY_REQUEST_OK: "on_relay_request_ok", RELAY_CANCEL: "on_relay_cancel",
            RELAY_CANCEL_OK: "on_relay_cancel_ok", BEGIN_CALL_LOG: "on_call_log",
            WRITE_CALL_LOG: "on_call_log"}
