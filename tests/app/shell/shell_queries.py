"""Runs the built shell's queries and settings commands one `shell -cmd` at a time against
the core, with test clients of the hardware (1) and web (7) types that answer each
request on the asking connection with payloads built by struct, and a storage-type
client whose first set opens the core's variables. Checks the printed text of each
row, the requests the answering clients got and the updates the others received.
Exit status 0 when every row held.

Usage: shell_queries.py <scenario> <shell> <peers> <ntp server 1>
  queries  the core runs on 127.0.0.1:7999 of this network (and IPC namespace)
  logbuf   no core needed: the packet-log segment without and with a writer"""

import ctypes
import os
import re
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shell_commands import (CODEC, HARDWARE, HTML, NETKEEPER, STORAGE, UI, Fail, Peers,  # noqa: E402
                            check, s, u32)

UNIT_PASSWORD = "unit-pw"
REMOTE = "10.99.0.1"  # a second address of the namespace's loopback device
FIRST_SET = (
    u32(0) + u32(ord("s")) + s(UNIT_PASSWORD) +
    u32(3) + u32(ord("u")) + u32(0xC0000202) +  # 192.0.2.2
    u32(4) + u32(ord("u")) + u32(0xFFFFFF00) +
    u32(5) + u32(ord("u")) + u32(0xC0000201) +
    u32(6) + u32(ord("u")) + u32(0xC0000235) +
    u32(7) + u32(ord("l")) + u32(1) +
    u32(8) + u32(ord("u")) + u32(0xC6336402) +  # 198.51.100.2
    u32(9) + u32(ord("u")) + u32(0xFFFF0000) +
    u32(10) + u32(ord("u")) + u32(0xC6336401) +
    u32(11) + u32(ord("u")) + u32(0xC6336435) +
    u32(12) + u32(ord("l")) + u32(0) +
    u32(14) + u32(ord("s")) + s("time.example.org"))
PORT0 = ("Ethernet port 0 settings:\r\n  IP address 192.0.2.2\r\n  Netmask    255.255.255.0\r\n"
         "  Gateway    192.0.2.1\r\n  DNS server 192.0.2.53\r\n")
PORT1 = ("Ethernet port 1 settings:\r\n  IP address 198.51.100.2\r\n  Netmask    255.255.0.0\r\n"
         "  Gateway    198.51.100.1\r\n  DNS server 198.51.100.53\r\n")


def run(shell, line, core=None):
    args = [shell, "-cmd", line] + (["-core", core] if core else [])
    started = time.monotonic()
    out = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    check(out.returncode == 0, "%r: status %d" % (line, out.returncode))
    head = b"Shell connected to server.\n"
    check(head in out.stdout, "%r: not connected: %r" % (line, out.stdout))
    text = out.stdout.split(head, 1)[1].decode("latin-1")
    tail = "Command '%s' executed with result 0\r\n" % line
    check(text.endswith(tail), "%r: no result line in %r" % (line, text))
    return text[:-len(tail)], time.monotonic() - started


class Answers:
    """What the answering clients reply, by request code, and the requests they got."""

    def __init__(self):
        self.replies = {}
        self.requests = []

    def __call__(self, code, body):
        self.requests.append((code, body))
        reply = self.replies.get(code)
        return reply(body) if callable(reply) else reply


def dsp_text(body):
    address, words = struct.unpack_from("<II", body)
    return u32(69) + s("dsp %X/%d" % (address, words))


def mem_bytes(count, announced=None):
    def reply(body):
        address, _ = struct.unpack_from("<II", body)
        data = bytes((address + i) & 0xFF for i in range(count))
        return u32(count if announced is None else announced) + data
    return reply


def query_rows():
    """(line, replies by code, printed text, requests the answering clients got)."""
    mem16 = "0x00010000" + "".join(" %02X" % (i & 0xFF) for i in range(16)) + "\r\n"
    return [
        ("ver", {156: u32(156) + s("Orvane 4.5.6\n")}, "Orvane 4.5.6\r\n", [(156, b"")]),
        ("ver", {}, "Receive error code -8390\r\n", [(156, b"")]),
        ("ver", {156: b"\x9c\x00"}, "", [(156, b"")]),
        ("ver", {156: u32(156) + b"cut"}, "cut", [(156, b"")]),
        ("r", {59: s("R0=01\nR1=02\n")}, "DDS registers: \r\nR0=01\r\nR1=02\r\n\r\n", [(59, b"")]),
        ("drd::drd::drd", {69: dsp_text}, "dsp 0/10\r\ndsp 10/10\r\ndsp 20/10\r\n",
         [(69, u32(0) + u32(10)), (69, u32(16) + u32(10)), (69, u32(32) + u32(10))]),
        ("drd 100::drd", {69: dsp_text}, "dsp 100/10\r\ndsp 110/10\r\n",
         [(69, u32(256) + u32(10)), (69, u32(272) + u32(10))]),
        ("drd::drd", {}, "Receive error code -8390\r\nReceive error code -8390\r\n",
         [(69, u32(0) + u32(10)), (69, u32(16) + u32(10))]),
        ("drd %10", {69: u32(69)}, "\r\n", [(69, u32(2) + u32(10))]),
        ("drd 1 2", {}, "Bad parameter\r\n", []),
        ("mr 10000", {61: mem_bytes(16)}, mem16, [(61, u32(0x10000) + u32(16))]),
        ("mr 10001", {}, "Bad parameter\r\n", []),
        ("mr -1", {}, "Bad parameter\r\n", []),
        ("mr 1 2", {}, "Bad parameter\r\n", []),
        ("mr 20::mr", {61: mem_bytes(4)}, "0x00000020 20 21 22 23\r\n0x00000024 24 25 26 27\r\n",
         [(61, u32(0x20) + u32(16)), (61, u32(0x24) + u32(16))]),
        ("mr 20::mr", {61: mem_bytes(3, announced=0xFFFFFFFF)},
         "0x00000020 20 21 22\r\n0x00000023 23 24 25\r\n",
         [(61, u32(0x20) + u32(16)), (61, u32(0x23) + u32(16))]),
        ("mr 20::mr", {61: mem_bytes(0, announced=16)}, "Cannot read memory.\r\nCannot read memory.\r\n",
         [(61, u32(0x20) + u32(16)), (61, u32(0x20) + u32(16))]),
        ("mr 0", {61: b"\x10\x00"}, "Cannot read memory.\r\n", [(61, u32(0) + u32(16))]),
        ("aes", {63: u32(63) + s("RX locked\n")}, "AES/EBU info: \r\nRX locked\r\n\r\n",
         [(63, u32(0))]),
        ("aes reset", {}, "", [(63, u32(1))]),
        ("aes tx 1F FF", {}, "", [(63, u32(3) + u32(31) + u32(255))]),
        ("aes rx 0 0", {}, "", [(63, u32(2) + u32(0) + u32(0))]),
        ("aes tx 20 0", {}, "Bad parameter\r\n", []),
        ("aes tx 31 0", {}, "Bad parameter\r\n", []),
        ("aes rx 0 100", {}, "Bad parameter\r\n", []),
        ("aes RESET", {}, "Bad parameter\r\n", []),
        ("aes reset now", {}, "Bad parameter\r\n", []),
        ("aes tx 1 1 1", {}, "Bad parameter\r\n", []),
        ("ppcheck", {58: u32(0)}, "Parallel port OK.\r\n", [(58, b"")]),
        ("ppcheck", {58: u32(3)}, "3 parallel port values failed!\r\n", [(58, b"")]),
        ("ppcheck", {58: b"\x03"}, "", [(58, b"")]),
        ("ppcheck", {}, "Receive error code -8390\r\n", [(58, b"")]),
        ("makeupd", {}, "Bad parameter\r\n", []),
    ]


def settings_rows():
    """(line, printed text, [(receiver type, code, fields)] the rows' updates reach)."""
    bad = "Bad parameter\r\n"

    def item(ident, letter, value):
        return u32(ident) + u32(ord(letter)) + (s(value) if letter == "s" else u32(value))

    return [
        ("passwd new-pw", "OK\r\n", [(STORAGE, 15, item(0, "s", "new-pw"))]),
        ("passwd", bad, []),
        ("cloop ON", "", [(STORAGE, 15, item(40, "l", 2))]),
        ("cloop off", "", [(STORAGE, 15, item(40, "l", 0))]),
        ("cloop maybe", bad, []),
        ("autoans yes", "Autoanswer is on\r\n", [(STORAGE, 15, item(17, "u", 1))]),
        ("autoans -", "Autoanswer is off\r\n", [(STORAGE, 15, item(17, "u", 0))]),
        ("port 9200", "Setting port: 9200\r\n", [(STORAGE, 15, item(24, "u", 9200))]),
        ("streamifc 1", "Switching to stream ifc=1\r\n", [(STORAGE, 15, item(28, "l", 1))]),
        ("aessr 2", "AES samplerate=2\r\n", [(CODEC, 15, item(85, "u", 2))]),
        ("tl 7530 0", "", [(STORAGE, 15, item(46, "l", 30000) + item(47, "l", 0))]),
        ("tl 7531 0", bad, []),
        ("tl 1 2 3", bad, []),
        ("droprate 5", "Decoder drop rate set to 5\r\n", [(STORAGE, 15, item(65, "u", 5))]),
        ("droprate", "Invalid drop rate: -1\r\n", []),
        ("bufminmax 100 100", "Decoder buffering: min=100ms, max=100ms\r\n",
         [(STORAGE, 15, item(66, "u", 100) + item(68, "u", 100))]),
        ("bufminmax 0 20000", "Decoder buffering: min=0ms, max=20000ms\r\n",
         [(STORAGE, 15, item(66, "u", 0) + item(68, "u", 20000))]),
        ("bufminmax 100 20001", bad, []),
        ("bufminmax 200 100", bad, []),
        ("bufminmax 100", bad, []),
        ("sipsrv sip.example.org alice pw1", "",
         [(STORAGE, 15, item(36, "s", "sip.example.org") + item(33, "s", "alice") +
           item(34, "s", "pw1"))]),
        ("sipsrv - x y", "",
         [(STORAGE, 15, item(36, "s", "") + item(33, "s", "") + item(34, "s", ""))]),
        ("sipsrv a b", bad, []),
        ("routing eth0 wlan0 on", "", [(NETKEEPER, 151, s("eth0") + s("wlan0") + u32(1))]),
        ("routing eth0 wlan0 0", "", [(NETKEEPER, 151, s("eth0") + s("wlan0") + u32(0))]),
        ("routing %s wlan0 on" % ("x" * 32), bad, []),
        ("routing eth0 wlan0 maybe", bad, []),
        ("eth 1 restart", "", [(NETKEEPER, 46, u32(1))]),
        ("eth 1 DHCP", "", [(STORAGE, 15, item(12, "l", 1))]),
        ("eth 0 nodhcp", "", [(STORAGE, 15, item(7, "l", 0))]),
        ("eth 2 dhcp", bad, []),
        ("eth 0 renew", bad, []),
        ("eth 0 192.0.2.10", bad, []),
        ("eth 0 192.0.2 255.255.255.0 192.0.2.1 192.0.2.53", "Cannot convert 192.0.2\r\n" + bad, []),
        ("eth 0 192.0.2.10 255.255.255.0 192.0.2.1 x", "Cannot convert x\r\n" + bad, []),
        ("eth 1 198.51.100.7 255.255.255.0 198.51.100.1 198.51.100.53",
         "Ethernet port 1 settings:\r\n  IP address 198.51.100.7\r\n  Netmask    255.255.255.0\r\n"
         "  Gateway    198.51.100.1\r\n  DNS server 198.51.100.53\r\n",
         [(STORAGE, 15, item(8, "u", 0xC6336407) + item(9, "u", 0xFFFFFF00) +
           item(10, "u", 0xC6336401) + item(11, "u", 0xC6336435) + item(12, "l", 0))]),
        ("ntp mytime.example.org", "", [(STORAGE, 15, item(14, "s", "mytime.example.org"))]),
        ("ntp a b", bad, []),
        ("renewer noreboot", "", []),
        ("renewer reboot program", "", []),
        ("renewer none CONFIG", "", []),
        ("renewer reboot bogus", bad, []),
        ("renewer", bad, []),
    ]


def updates(taken):
    """The variable updates and other messages the row's shell caused at the clients: the
    core hands an update it took to every other client, so storage's copy stands for
    them; one for the audio engine alone reaches only that."""
    stored = [(STORAGE, code, body) for code, _src, body in taken[STORAGE] if code == 15]
    codec_only = [(CODEC, code, body) for code, _src, body in taken[CODEC]
                  if code == 15 and (STORAGE, code, body) not in stored]
    network = [(NETKEEPER, code, body) for code, _src, body in taken[NETKEEPER]
               if code in (46, 151)]
    return stored + codec_only + network


def queries(shell, peers_dir, ntp1):
    sys.path.insert(0, peers_dir)
    import corelink
    peers = Peers(corelink)
    hardware, html = Answers(), Answers()
    peers.answerers = {HARDWARE: hardware, HTML: html}
    peers.links[STORAGE].send(15, FIRST_SET)
    peers.row_end()

    for line, replies, printed, asked in query_rows():
        hardware.replies = html.replies = replies
        hardware.requests, html.requests = [], []
        text, _ = run(shell, line)
        check(text == printed, "%r printed %r, not %r" % (line, text, printed))
        peers.row_end()
        check(hardware.requests + html.requests == asked,
              "%r asked %r, not %r" % (line, hardware.requests + html.requests, asked))

    # "makeupd" waits up to 10 s for the web process
    html.replies = {155: (3, u32(155) + s("Package /tmp/upd.tgz created"))}
    html.requests = []
    text, took = run(shell, "makeupd /tmp/upd")
    check(text == "Application update package is being created, please wait...\r\n"
          "Package /tmp/upd.tgz created\r\n", "makeupd printed %r" % text)
    check(took >= 3, "makeupd took only %.1f s" % took)
    check(html.requests == [(155, s("/tmp/upd"))], "makeupd asked %r" % html.requests)
    peers.row_end()

    # The hub passes every client's variable updates on to all the others, the shell
    # too: one that comes while "ps" waits is no client list. Storage sends a stream of
    # them (the NTP server as it is) for as long as the shell runs.
    done = threading.Event()

    def updates_meanwhile():
        while not done.is_set():
            peers.links[STORAGE].send(15, u32(14) + u32(ord("s")) + s("time.example.org"))
            time.sleep(0.0003)
    sender = threading.Thread(target=updates_meanwhile)
    sender.start()
    try:
        for _ in range(5):
            text, _ = run(shell, "ps")
            check(re.match(r"\d\d:\d\d:\d\d \d\d\.\d\d\.\d\d\d\d:\r\n|\S.*:\r\n", text),
                  "ps header in %r" % text[:80])
            check("Storage" in text and "Hardware" in text, "ps list in %r" % text)
    finally:
        done.set()
        sender.join()
    peers.row_end()

    # the core's variables read back
    text, _ = run(shell, "eth")
    check(text == PORT0 + "  DHCP       enabled\r\n" + PORT1 + "  DHCP       disabled\r\n",
          "eth printed %r" % text)
    text, _ = run(shell, "ntp")
    check(text == "NTP server: [time.example.org]\r\n", "ntp printed %r" % text)
    run(shell, "ntp 1")
    peers.row_end()
    text, _ = run(shell, "ntp")
    check(text == "NTP server: [%s]\r\n" % ntp1, "ntp 1 read back %r" % text)

    login(shell)

    for line, printed, expected in settings_rows():
        text, _ = run(shell, line)
        check(text == printed, "%r printed %r, not %r" % (line, text, printed))
        got = updates(peers.row_end())
        check(got == expected, "%r caused %r, not %r" % (line, got, expected))


def login(shell):
    """A shell from a second address of the namespace must log in first."""
    subprocess.run(["ip", "addr", "add", REMOTE + "/32", "dev", "lo"], check=True)
    text, _ = run(shell, "ps::login wrong::ver::login %s::ppcheck" % UNIT_PASSWORD, core=REMOTE)
    want = ("Login required!\r\nPassword is incorrect.\r\nLogin required!\r\n"
            "Login successful.\r\nReceive error code -8390\r\n")
    check(text == want, "remote login printed %r, not %r" % (text, want))


def logbuf(shell, _peers_dir, _ntp1):
    key, size = 0x85409363, 1024
    text, _ = run_local(shell, "logbuf")
    check(text == "Paket log buffer info:\r\n   Version : 0\r\n   Length  : 0 entries total\r\n"
          "   Entries : 0 currently\r\n", "logbuf without a segment printed %r" % text)
    check("0x85409363" not in ipcs(), "the segment stayed: %s" % ipcs())

    libc = ctypes.CDLL(None, use_errno=True)
    libc.shmget.restype = ctypes.c_int
    libc.shmat.restype = ctypes.c_void_p
    libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    ident = libc.shmget(ctypes.c_int(key - (1 << 32)), size, 0o1666)  # IPC_CREAT | 0666
    check(ident >= 0, "shmget: errno %d" % ctypes.get_errno())
    at = libc.shmat(ident, None, 0)
    ctypes.memmove(at, struct.pack("<III", 3, 4096, 4000000000), 12)
    text, _ = run_local(shell, "logbuf")
    check(text == "Paket log buffer info:\r\n   Version : 3\r\n   Length  : 4096 entries total\r\n"
          "   Entries : 4000000000 currently\r\n", "logbuf with a segment printed %r" % text)
    check("0x85409363" in ipcs(), "the writer's segment was removed: %s" % ipcs())


def run_local(shell, line):
    out = subprocess.run([shell, "-cmd", line], stdin=subprocess.DEVNULL, capture_output=True,
                         timeout=30)
    check(out.returncode == 0, "%r: status %d" % (line, out.returncode))
    text = out.stdout.split(b"WARNING: Cannot connect to server!\n", 1)[-1].decode("latin-1")
    return text[:-len("Command '%s' executed with result 0\r\n" % line)], 0


def ipcs():
    return subprocess.run(["ipcs", "-m"], capture_output=True, text=True, check=True).stdout


SCENARIOS = {"queries": queries, "logbuf": logbuf}

if __name__ == "__main__":
    try:
        SCENARIOS[sys.argv[1]](sys.argv[2], sys.argv[3], sys.argv[4])
    except Fail as failure:
        print("FAILED:", failure, flush=True)
        sys.exit(1)
    print("PASSED", flush=True)
