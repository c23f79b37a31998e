#!/usr/bin/python3
"""A stand-in NTP server for the tests, on an address of the test's own network
namespace: answers each 48-byte client request with a server reply (mode 4) whose
fields the options choose, so that the unit's querier and a real client (ntpdig) can
be asked the same. Runs until killed."""
import argparse
import socket
import struct
import time

NTP_1970 = 2208988800


def to_ntp(us):
    """Microseconds since 1970 as an NTP 32.32 timestamp (era 0)."""
    seconds, rest = divmod(us, 1000000)
    return ((seconds + NTP_1970) % (1 << 32)) << 32 | (((rest << 32) + 500000) // 1000000)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--addr", default="127.0.0.1")
    p.add_argument("--port", type=int, default=123)
    p.add_argument("--ready", required=True, help="file written once the socket is bound")
    p.add_argument("--fixed-us", type=int, default=None, help="answer this time (us since 1970) instead of the clock")
    p.add_argument("--offset-us", type=int, default=0, help="added to the server's time")
    p.add_argument("--hold-ms", type=int, default=0, help="time between the receive and transmit stamps")
    p.add_argument("--delay-ms", type=int, default=0, help="time after the transmit stamp before sending")
    p.add_argument("--leap", type=int, default=0)
    p.add_argument("--mode", type=int, default=4)
    p.add_argument("--stratum", type=int, default=2)
    p.add_argument("--length", type=int, default=48)
    p.add_argument("--wrong-originate", action="store_true")
    p.add_argument("--zero-transmit", action="store_true")
    p.add_argument("--other-port", action="store_true", help="answer from another source port")
    p.add_argument("--silent", action="store_true")
    p.add_argument("--refid", default="GPS\x01")
    a = p.parse_args()

    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((a.addr, a.port))
    out = s
    if a.other_port:
        out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        out.bind((a.addr, 0))
    with open(a.ready, "w") as f:
        f.write("ready\n")

    def server_us():
        if a.fixed_us is not None:
            return a.fixed_us + a.offset_us
        return time.time_ns() // 1000 + a.offset_us

    while True:
        data, peer = s.recvfrom(512)
        received = server_us()
        if a.silent or len(data) < 48:
            continue
        if a.hold_ms:
            time.sleep(a.hold_ms / 1000)
        transmit = server_us() + (a.hold_ms * 1000 if a.fixed_us is not None else 0)
        originate = data[40:48]
        if a.wrong_originate:
            originate = bytes(b ^ 0xFF for b in originate)
        first = (a.leap & 3) << 6 | 4 << 3 | (a.mode & 7)
        refid = a.refid.encode("latin-1")[:4].ljust(4, b"\0")
        reply = struct.pack(">BBbbII4sQ8sQQ", first, a.stratum, 6, -20, 0, 0, refid,
                            to_ntp(received - 1000000), originate, to_ntp(received),
                            0 if a.zero_transmit else to_ntp(transmit))
        reply = (reply + b"\0" * 64)[:a.length]
        if a.delay_ms:
            time.sleep(a.delay_ms / 1000)
        out.sendto(reply, peer)


if __name__ == "__main__":
    main()
