"""A peer unit on the wire for the call engine's black-box tests (standard library only).

Builds the peer-to-peer and server messages with the independent datagram module
rvcp.py, sends them from a bound UDP socket and reports what comes back, one line per
datagram: "from=IP:PORT type=T ssrc=0x... seq=N flags=F TAG=hex TAG=hex ..." with the
fields in the order they arrived (a repeated tag appears again). Not a call engine: it
keeps no call state and answers nothing by itself.
"""

import select
import socket
import time

import rvcp

DEVICE_TYPE = b"IP Codec"


def query(ssrc, constant, name, group, send_list, receive_list, version="1.0", profile=None,
          with_rl=True):
    """A QUERY as a calling unit writes it: DT without NUL, DV without NUL, SL, RL, DG, DN, PF."""
    fields = [rvcp.field("DT", DEVICE_TYPE), rvcp.field("DV", version.encode()),
              rvcp.field("SL", rvcp.names(*send_list))]
    if with_rl:
        fields.append(rvcp.field("RL", rvcp.names(*receive_list)))
    fields += [rvcp.field("DG", group), rvcp.field("DN", name)]
    if profile is not None:
        fields.append(rvcp.field("PF", profile))
    return rvcp.write(5002, ssrc, fields, constant)


def srv_query(ssrc, constant, name, group, send_list, receive_list, version="1.0"):
    """A SRV_QUERY as the directory server forwards a FWD_QUERY."""
    fields = [rvcp.field("DT", DEVICE_TYPE + b"\0"), rvcp.field("DV", version),
              rvcp.field("SL", rvcp.names(*send_list)), rvcp.field("RL", rvcp.names(*receive_list)),
              rvcp.field("DG", group), rvcp.field("DN", name)]
    return rvcp.write(2003, ssrc, fields, constant)


def exchange(bind, to, datagrams, constant, listen=1.0, count=None):
    """Sends the datagrams (bytes) from bind to to, then collects what arrives at bind
    until count datagrams came or listen seconds passed: [(source, header, fields)];
    a datagram that rvcp.read refuses is reported with header None."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(bind)
    try:
        for data in datagrams:
            sock.sendto(data, to)
        replies = []
        deadline = time.monotonic() + listen
        while count is None or len(replies) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            readable, _, _ = select.select([sock], [], [], left)
            if not readable:
                break
            data, source = sock.recvfrom(65535)
            parsed = rvcp.read(data, constant)
            header, fields = parsed if parsed else (None, [])
            replies.append((source, header, fields))
        return replies
    finally:
        sock.close()


def describe(reply):
    source, header, fields = reply
    text = "from=%s:%d" % source
    if header is None:
        return text + " refused"
    text += " type=%d ssrc=0x%08x seq=%d flags=%d" % (
        header["type"], header["ssrc"], header["sequence"], header["flags"])
    for tag, data in fields:
        text += " %s=%s" % (tag, data.hex())
    return text
