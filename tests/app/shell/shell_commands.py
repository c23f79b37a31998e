"""Runs the built shell's sending commands one `shell -cmd` at a time against the core,
with test clients attached as the process types that the commands address, and checks
each row: the printed lines, the result line and the messages that reached each client.
Exit status 0 when every row held.

Usage: shell_commands.py <scenario> <shell> <peers> <public password> <setup values...>
  table    the core runs on 127.0.0.1:7999 of this network; the last row shuts it down
  no_core  no core: every sending row still prints its line and gives the result 0
<peers>: the folder of the stand-ins' core-link client; the setup values are the
shell's build settings of its developer set-ups, in the order of SETUP below."""

import select
import socket
import struct
import subprocess
import sys
import threading
import time


class Fail(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Fail(what)


SETUP = ("dns", "directory", "public_devices", "group", "group_password", "group_devices",
         "usb_device")
HARDWARE, CODEC, UI, STORAGE, TELEPHONY, HTML, SIP, NETKEEPER, PORTMAN = 1, 2, 3, 4, 6, 7, 8, 9, 10
TYPES = (HARDWARE, CODEC, UI, STORAGE, TELEPHONY, HTML, SIP, NETKEEPER, PORTMAN)
SHELL = 5
FROM_CORE = 0  # the source of the hub's own messages (relayed ones name their sender)
MARK = 150  # relayed unread; the end of a row at every client
LOG_COLLECTOR = ("127.0.0.2", 7997)  # the shells' log lines (-logudp 127.0.0.2)


def u8(v):
    return struct.pack("<B", v & 0xFF)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def u64(v):
    return struct.pack("<Q", v & 0xFFFFFFFFFFFFFFFF)


def s(text):
    return (text.encode() if isinstance(text, str) else text) + b"\0"


class Peers:
    """The test clients, one per process type, and a marker client of the shell's type.
    A thread answers keep-alives and files every data message by its receiver."""

    def __init__(self, corelink):
        self.corelink = corelink
        self.links = {t: corelink.CoreLink(t, corelink.Record(None)) for t in TYPES}
        self.marker = corelink.CoreLink(SHELL, corelink.Record(None))
        for t, link in list(self.links.items()) + [(SHELL, self.marker)]:
            check(link.connect(), "the client of type %d is not admitted" % t)
        self.got = {t: [] for t in TYPES + (SHELL,)}
        self.answerers = {}
        self.closed = set()
        self.lock = threading.Condition()
        self.marks = 0
        self.thread = threading.Thread(target=self.pump, daemon=True)
        self.thread.start()

    def pump(self):
        by_fd = {link.fileno(): (t, link) for t, link in self.links.items()}
        by_fd[self.marker.fileno()] = (SHELL, self.marker)
        while len(self.closed) < len(by_fd):
            ready, _, _ = select.select([fd for fd, (t, _) in by_fd.items()
                                         if t not in self.closed], [], [], 0.5)
            for fd in ready:
                t, link = by_fd[fd]
                try:
                    got = self.receive(link)
                except EOFError:
                    with self.lock:
                        self.closed.add(t)
                        self.lock.notify_all()
                    continue
                if got is not None:
                    with self.lock:
                        self.got[t].append(got)
                        self.lock.notify_all()
                    self.maybe_answer(t, link, got)

    def maybe_answer(self, t, link, got):
        """A client with an answerer replies on the asking connection: to the negative
        serial that the relayed message names as its source. The answerer returns the
        payload, (delay, payload), or None for no answer."""
        answerer = self.answerers.get(t)
        code, source, body = got
        if answerer is None or code == MARK or source == FROM_CORE:
            return
        reply = answerer(code, body)
        if reply is None:
            return
        delay, payload = reply if isinstance(reply, tuple) else (0, reply)
        back = (-source) & 0xFFFF
        if delay:
            threading.Timer(delay, link._send, (self.corelink.DATA, back, payload)).start()
        else:
            link._send(self.corelink.DATA, back, payload)

    def receive(self, link):
        """(code, source type, fields) of a data message; keep-alives are answered.
        Raises EOFError when the hub closed."""
        data, _ = link.sock.recvfrom(200000)
        if len(data) < 8:
            return None
        packet_type = data[1]
        if packet_type == self.corelink.KEEPALIVE:
            link._send(self.corelink.KEEPALIVE, self.corelink.CONTROL, u32(link.lost))
            return None
        if packet_type in (self.corelink.SERVER_CLOSED, self.corelink.DISCONNECT):
            raise EOFError()
        if packet_type != self.corelink.DATA or len(data) < 12:
            return None
        source, = struct.unpack_from("<H", data, 4)
        code, = struct.unpack_from("<I", data, 8)
        return code, source, data[12:]

    def wait(self, cond, seconds, what):
        limit = time.monotonic() + seconds
        with self.lock:
            while not cond():
                left = limit - time.monotonic()
                check(left > 0, what)
                self.lock.wait(left)

    def wait_for_message(self, t, matches, taken, seconds, what):
        """Waits until a message that matches has reached client t, among those already
        taken or any that arrives; other messages are passed over."""
        if any(matches(m) for m in taken):
            return
        self.wait(lambda: any(matches(m) for m in self.got[t]), seconds,
                  "%s: %r" % (what, taken))

    def row_end(self):
        """Sends a marker to every client (the core relays in order, so it follows
        whatever the row's shell sent) and returns what each received before it."""
        self.marks += 1
        tag = b"MARK" + u32(self.marks)
        for t in TYPES:
            self.marker.send(MARK, tag, destination=t)

        def all_marked():
            return all(any(m[0] == MARK and m[2] == tag for m in self.got[t]) for t in TYPES)

        self.wait(all_marked, 5, "marker %d missing" % self.marks)
        with self.lock:
            taken = {SHELL: self.got[SHELL]}
            self.got[SHELL] = []
            for t in TYPES:
                msgs = self.got[t]
                cut = next(i for i, m in enumerate(msgs) if m[0] == MARK and m[2] == tag)
                taken[t] = msgs[:cut]
                self.got[t] = msgs[cut + 1:]
            return taken


class LogSink:
    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(LOG_COLLECTOR)
        self.lines = []

    def wait_for(self, text, seconds=5):
        limit = time.monotonic() + seconds
        while not any(text in line for line in self.lines):
            left = limit - time.monotonic()
            check(left > 0, "no log line with %r in %r" % (text, self.lines[-5:]))
            self.sock.settimeout(left)
            try:
                data, _ = self.sock.recvfrom(65535)
            except socket.timeout:
                continue
            self.lines.append(data.decode("latin-1"))

    def drain(self):
        self.sock.settimeout(0.2)
        try:
            while True:
                data, _ = self.sock.recvfrom(65535)
                self.lines.append(data.decode("latin-1"))
        except socket.timeout:
            pass
        return self.lines


def run_shell(shell, line):
    out = subprocess.run([shell, "-cmd", line, "-logudp", LOG_COLLECTOR[0]],
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    check(out.returncode == 0, "%r: status %d" % (line, out.returncode))
    return out.stdout


def printed_lines(stdout, line, connected):
    head = b"Shell connected to server.\n" if connected else b"WARNING: Cannot connect to server!\n"
    check(head in stdout, "%r: no %r in %r" % (line, head, stdout))
    text = stdout.split(head, 1)[1].decode("latin-1")
    check(text.endswith("\r\n"), "%r: output %r" % (line, text))
    return text[:-2].split("\r\n")


def rows(v):
    """(command line, printed lines, the handler's result, [(process type, code, fields)])."""
    pw = v["public_password"]
    long_name = "n" * 40
    name255 = "g" * 300
    anc = "x" * 1100
    pub_list = b"".join(s(n) + s("public") + s(pw) for n in ("ann", "bob"))
    devices = [n for n in v["public_devices"].split(",") if n][:14]
    group_devices = [n for n in v["group_devices"].split(",") if n][:14]
    test_list = (b"".join(s(n) + s("public") + s(pw) for n in devices) +
                 b"".join(s(n) + s(v["group"]) + s(v["group_password"]) for n in group_devices))
    dns = struct.unpack("!I", socket.inet_aton(v["dns"]))[0]
    regdef_out = ["sending buddy list (14,2) to 'telephony'... "]
    codec_setup = [(CODEC, 15, u32(29) + u32(ord("l")) + u32(0)),
                   (CODEC, 132, s(v["directory"]) + u16(24308))]
    del dns  # the core takes the DNS server itself; the rows see what the clients get
    bad = ["Bad parameter"]
    return [
        # the call engine
        ("connect 10.1.2.3 5004", ["Send connect request to call control..."], 0,
         [(TELEPHONY, 72, u32(0x0A010203) + u16(5004))]),
        ("connect localhost 65534", ["Send connect request to call control..."], 0,
         [(TELEPHONY, 72, u32(0x7F000001) + u16(65534))]),
        ("connect 10.1.2.3 0x50", ["Send connect request to call control..."], 0,
         [(TELEPHONY, 72, u32(0x0A010203) + u16(80))]),
        ("connect 10.1.2.3 65535", ["Invalid port number 65535"], 3, []),
        ("connect 10.1.2.3 port", ["Invalid port number port"], 3, []),
        ("connect nohost.invalid 80", ["Cannot resolve host name nohost.invalid"], 3, []),
        ("connect 10.1.2.3", bad, 2, []),
        ("connect 10.1.2.3 80 x", bad, 2, []),
        ("call studio radio", [], 0, [(TELEPHONY, 73, s("studio") + s("radio"))]),
        ("call %s %s" % (long_name, long_name), [], 0,
         [(TELEPHONY, 73, s("n" * 31) + s("n" * 31))]),
        ("call studio", bad, 2, []),
        ("disc", ["Send stop command to 'codec'..."], 0, [(TELEPHONY, 74, b"")]),
        ("disc x y", ["Send stop command to 'codec'..."], 0, [(TELEPHONY, 74, b"")]),
        ("at", ["Accepting 'ALERT' from 'telephony' for 'codec'..."], 0, [(TELEPHONY, 77, b"")]),
        ("getcli dev grp", ["Getting clients from 'telephony'..."], 0,
         [(TELEPHONY, 79, s("dev") + s("grp"))]),
        ("getcli %s g" % long_name, ["Getting clients from 'telephony'..."], 0,
         [(TELEPHONY, 79, s("n" * 31) + s("g"))]),
        ("getcli dev", bad, 2, []),
        ("register dev 1 2", ["Registering to server via 'telephony'... , status=1 publish=2"], 0,
         [(TELEPHONY, 80, s("dev") + s("") + s("") + u32(1) + u32(2))]),
        ("register dev grp pass 10 -1",
         ["Registering to server via 'telephony'... , status=16 publish=-1"], 0,
         [(TELEPHONY, 80, s("dev") + s("grp") + s("pass") + u32(16) + u32(-1))]),
        ("register %s %s p 1 1" % (name255, name255),
         ["Registering to server via 'telephony'... , status=1 publish=1"], 0,
         [(TELEPHONY, 80, s("g" * 255) + s("g" * 255) + s("p") + u32(1) + u32(1))]),
        ("register dev 1", bad, 2, []),
        ("register dev grp 1 2", bad, 2, []),
        ("register2 dev 1 2 FF",
         ["Registering to server via 'telephony'... , status=1 publish=2, steal=-1"], 0,
         [(TELEPHONY, 80, s("dev") + s("") + s("") + u32(1) + u32(2) + u32(-1))]),
        ("register2 dev grp pass 1 2 17F",
         ["Registering to server via 'telephony'... , status=1 publish=2, steal=127"], 0,
         [(TELEPHONY, 80, s("dev") + s("grp") + s("pass") + u32(1) + u32(2) + u32(127))]),
        ("register2 dev 1 2", bad, 2, []),
        ("register2 dev grp pass 1 2", bad, 2, []),
        ("setstat 3", ["Sending status to server via 'telephony'..."], 0, [(TELEPHONY, 81, u8(3))]),
        ("setstat 104", ["Sending status to server via 'telephony'..."], 0,
         [(TELEPHONY, 81, u8(4))]),
        ("setstat", bad, 2, []),
        ("reggrp team secret adminpw", ["Registering group on server via 'telephony'...team"], 0,
         [(TELEPHONY, 82, s("team") + s("secret") + s("adminpw"))]),
        ("reggrp %s secret adminpw" % name255,
         ["Registering group on server via 'telephony'..." + name255], 0,
         [(TELEPHONY, 82, s("g" * 255) + s("secret") + s("adminpw"))]),
        ("reggrp team secret", bad, 2, []),
        ("grppwd team newpw newadmin oldadmin",
         ["Changing group-passwd on server via 'telephony': team"], 0,
         [(TELEPHONY, 83, s("team") + s("newpw") + s("newadmin") + s("oldadmin"))]),
        ("grppwd team newpw newadmin", bad, 2, []),
        ("grpnm team crew adminpw",
         ["Changing group-name on server via 'telephony': team, new-name=crew"], 0,
         [(TELEPHONY, 84, s("team") + s("crew") + s("adminpw"))]),
        ("grpnm team crew", bad, 2, []),
        ("delname dev grp", [], 0, [(TELEPHONY, 88, s("dev") + s("grp"))]),
        ("delname %s grp" % name255, [], 0, [(TELEPHONY, 88, s("g" * 255) + s("grp"))]),
        ("delname dev", bad, 2, []),
        ("grplst", ["Get group list from server via 'telephony'... "], 0,
         [(TELEPHONY, 94, s("") + u32(-1))]),
        ("grplst x", ["Get group list from server via 'telephony'... x"], 0,
         [(TELEPHONY, 94, s("x") + u32(-1))]),
        ("grplst x 5", ["Get group list from server via 'telephony'... x"], 0,
         [(TELEPHONY, 94, s("x") + u32(5))]),
        ("grplst x 10", ["Get group list from server via 'telephony'... x"], 0,
         [(TELEPHONY, 94, s("x") + u32(10))]),
        ("grplst %s" % long_name, ["Get group list from server via 'telephony'... " + long_name],
         0, [(TELEPHONY, 94, s("n" * 31) + u32(-1))]),
        ("grplst x 5 6", bad, 2, []),
        ("bgrp", ["browse the device of a group=public, listno=-1"], 0,
         [(TELEPHONY, 96, s("*") + s("public") + s(pw) + u32(-1))]),
        ("bgrp st* team pw", ["browse the device of a group=team, listno=-1"], 0,
         [(TELEPHONY, 96, s("st*") + s("team") + s("pw") + u32(-1))]),
        ("bgrp st* team pw 12", ["browse the device of a group=team, listno=12"], 0,
         [(TELEPHONY, 96, s("st*") + s("team") + s("pw") + u32(12))]),
        ("bgrp %s %s %s" % (long_name, long_name, "p" * 70),
         ["browse the device of a group=" + "n" * 31 + ", listno=-1"], 0,
         [(TELEPHONY, 96, s("n" * 31) + s("n" * 31) + s("p" * 63) + u32(-1))]),
        ("bgrp st*", bad, 2, []),
        ("bgrp st* team", bad, 2, []),
        ("bgrp a b c 1 2", bad, 2, []),
        ("buddy ann bob", ["sending buddy list to 'telephony'... "], 0,
         [(TELEPHONY, 97, pub_list)]),
        ("buddy ann", bad, 2, []),
        ("getreg", ["Get register info from 'telephony'... "], 0, [(TELEPHONY, 98, b"")]),
        ("cclog /tmp/call.log", ["Zipping and saving log ..."], 0,
         [(TELEPHONY, 100, s("/tmp/call.log"))]),
        ("cclog /tmp/" + name255, ["Zipping and saving log ..."], 0,
         [(TELEPHONY, 100, s(("/tmp/" + name255)[:255]))]),
        ("cclog", bad, 2, []),
        ("cclog a b", bad, 2, []),
        ("regdef dev 1 2", regdef_out +
         ["Registering to server via 'telephony'... , name=dev, grp=public, status=1, publish=2"],
         0, codec_setup + [(TELEPHONY, 97, test_list),
                           (TELEPHONY, 80, s("dev") + s("public") + s(pw) + u32(1) + u32(2))]),
        ("regdef dev team tpw 10 2", regdef_out +
         ["Registering to server via 'telephony'... , name=dev, grp=team, status=10, publish=2"],
         0, codec_setup + [(TELEPHONY, 97, test_list),
                           (TELEPHONY, 80, s("dev") + s("team") + s("tpw") + u32(10) + u32(2))]),
        ("regdef dev 1", bad, 2, []),
        # the audio engine
        ("br 128 64", [], 0, [(CODEC, 123, u32(128) + u32(64))]),
        ("br 128", bad, 2, []),
        ("drop 10", [], 0, [(CODEC, 124, u32(10) + u32(-1))]),
        ("drop 10 25", [], 0, [(CODEC, 124, u32(10) + u32(25))]),
        ("drop", bad, 2, []),
        ("drop 1 2 3", bad, 2, []),
        ("codec 1 2 48000 128", ["Selecting codec-type=1"], 0,
         [(CODEC, 131, b"".join(u32(n) for n in (1, 2, -1, 48000, 128, -1, -1, -1, 9150, 2)))]),
        ("codec 6 1 16000 64 9 6 9 5004 1", ["Selecting codec-type=6"], 0,
         [(CODEC, 131, b"".join(u32(n) for n in (6, 1, -1, 16000, 64, 9, 6, 9, 5004, 1)))]),
        ("codec 1 2 48000", bad, 2, []),
        ("codec 1 2 48000 128 1", bad, 2, []),
        ("server dir.example.org 24308", ["Set new server=dir.example.org"], 0,
         [(CODEC, 132, s("dir.example.org") + u16(24308))]),
        ("server %s 1" % name255, ["Set new server=" + name255], 0,
         [(CODEC, 132, s("g" * 255) + u16(1))]),
        ("server dir.example.org", bad, 2, []),
        ("audio plughw:1,0 2 48000 2", ["Set new audio-device=plughw:1,0"], 0,
         [(CODEC, 133, s("plughw:1,0") + u32(2) + u32(48000) + u32(2))]),
        ("audio plughw:1,0 2 48000", bad, 2, []),
        ("chplay plug:multtl 2 44100 4", ["Set new audio-device=plug:multtl"], 0,
         [(CODEC, 134, s("plug:multtl") + u32(2) + u32(44100) + u32(4))]),
        ("chplay plug:multtl", bad, 2, []),
        ("decset 1 96 2", [], 0, [(CODEC, 139, u32(1) + u32(96) + u32(2))]),
        ("decset 1 96", bad, 2, []),
        ("pldt 96", ["Setting payload type: 96"], 0, [(CODEC, 140, u32(96))]),
        ("pldt", bad, 2, []),
        ("aec -3C -F", [], 0, [(CODEC, 141, u64(-60) + u64(-15))]),
        ("aec -#60", [], 0, [(CODEC, 141, u64(-60) + u64(-1))]),
        ("aec", [], 0, [(CODEC, 141, u64(-1) + u64(-1))]),
        ("boost 2", [], 0, [(CODEC, 142, u32(2))]),
        ("boost", bad, 2, []),
        ("fileplay /tmp/a.wav", ["Send playout command to 'codec' for: /tmp/a.wav"], 0,
         [(CODEC, 143, s("/tmp/a.wav"))]),
        ("fileplay", ["Send playout stop command to 'codec'."], 0, [(CODEC, 143, s(""))]),
        ("fileplay a b", ["Send playout stop command to 'codec'."], 0, [(CODEC, 143, s(""))]),
        ("ancsend hello", ["Send ancillary data to codec"], 0, [(CODEC, 144, s("hello"))]),
        ("ancsend " + anc, ["Send ancillary data to codec"], 0, [(CODEC, 144, s("x" * 1023))]),
        ("ancsend", bad, 2, []),
        ("ancsend a b", bad, 2, []),
        ("ppsend 5A", ["Send parallel port fake to codec"], 0, [(CODEC, 67, u32(0x5A))]),
        ("ppsend", ["Send parallel port fake to codec"], 0, [(CODEC, 67, u32(-1))]),
        # the front panel
        ("clip", [], 0, [(UI, 111, b"")]),
        ("pic /tmp/screen.png", ["OK"], 1, [(UI, 109, s("/tmp/screen.png"))]),
        ("pic", bad, 2, []),
        ("buddyadd rvcp:dev@grp", [], 0, [(UI, 118, s("rvcp:dev@grp") + s(""))]),
        ("buddyadd rvcp:dev@grp Studio", [], 0, [(UI, 118, s("rvcp:dev@grp") + s("Studio"))]),
        ("buddyadd", bad, 2, []),
        ("buddyadd a b c", bad, 2, []),
        ("led", [], 0, [(UI, 176, u32(255))]),
        ("led 0", [], 0, [(UI, 176, u32(0))]),
        ("led 55 1", [], 0, [(UI, 176, u32(0x55))]),
        ("simusb 1 2", [], 0, [(UI, 37, u32(2) + u32(2) + s(v["usb_device"]))]),
        ("simusb 0 3", [], 0, [(UI, 37, u32(0) + u32(3) + s(v["usb_device"]))]),
        ("simusb 2 2", bad, 2, []),
        ("simusb 1 4", bad, 2, []),
        ("simusb 1", bad, 2, []),
        # the hardware process
        ("play", ["Now playing 'a1b2c3d4e5f6g7h8j9'"], 0,
         [(HARDWARE, 62, s("a1b2c3d4e5f6g7h8j9"))]),
        ("play c5 e5  g5", ["Now playing 'c5 e5 g5'"], 0, [(HARDWARE, 62, s("c5 e5 g5"))]),
        ("ppin 12", ["Simulate parallel port input value: 00000012"], 0,
         [(HARDWARE, 65, u32(0x12))]),
        ("ppin FF", ["Simulate parallel port input value: 000000ff"], 0,
         [(HARDWARE, 65, u32(0xFF))]),
        ("ppin", ["Revert to normal PP input operation."], 0, [(HARDWARE, 65, u32(-1))]),
        ("ppin 100", ["Revert to normal PP input operation."], 0, [(HARDWARE, 65, u32(-1))]),
        ("ppin -1", ["Revert to normal PP input operation."], 0, [(HARDWARE, 65, u32(-1))]),
        ("mw 10 FF", [], 0, [(HARDWARE, 57, u32(0x10) + u32(0xFF))]),
        ("mw 10000 0", [], 0, [(HARDWARE, 57, u32(0x10000) + u32(0))]),
        ("mw 10001 0", bad, 2, []),
        ("mw 0 100", bad, 2, []),
        ("mw -1 0", bad, 2, []),
        ("mw 10", bad, 2, []),
        # storage, the web process, the SIP agent, the external-control process
        ("makedefs", ["Reset to factory defaults executed."], 0, [(STORAGE, 154, u32(7))]),
        ("reboot", [], 0, [(HTML, 157, b"")]),
        ("reboot prim", [], 0, [(HTML, 157, u32(0) + u8(0))]),
        ("reboot sec x", [], 0, [(HTML, 157, u32(1) + u8(0))]),
        ("reboot PRIM", bad, 2, []),
        ("reboot other", bad, 2, []),
        ("sipreg", ["SIP registration triggered."], 0, [(SIP, 163, u32(0))]),
        ("sipreg 3", ["SIP registration triggered."], 0, [(SIP, 163, u32(0) + u32(3))]),
        ("sipreg 0", bad, 2, []),
        ("sipreg -1", bad, 2, []),
        ("sipreg 1 2", bad, 2, []),
        ("sipenable none +G722 -G711a", [], 0,
         [(SIP, 163, u32(4) + s("none") + s("+G722") + s("-G711a"))]),
        ("sipenable", bad, 2, []),
        ("rs232 dly 100", ["RS232 buffer delay set to 256 msec"], 0,
         [(PORTMAN, 170, u32(0) + u32(256))]),
        ("rs232 dly #100", ["RS232 buffer delay set to 100 msec"], 0,
         [(PORTMAN, 170, u32(0) + u32(100))]),
        ("rs232 dly -1", ["Invalid delay: -1"], 3, []),
        ("rs232 loc hello  world", ["String sent to local RS232 port (with delay)."], 0,
         [(PORTMAN, 170, u32(3) + s("hello world"))]),
        ("rs232 rem ATZ", ["String sent to remote RS232 port."], 0,
         [(PORTMAN, 170, u32(2) + s("ATZ"))]),
        ("rs232 rem", ["String sent to remote RS232 port."], 0, [(PORTMAN, 170, u32(2) + s(""))]),
        ("rs232 loop 1", ["RS232 loop mode enabled"], 0, [(PORTMAN, 170, u32(1) + u32(1))]),
        ("rs232 loop 0", ["RS232 loop mode disabled"], 0, [(PORTMAN, 170, u32(1) + u32(0))]),
        ("rs232 loop -1", ["Invalid on/off flag!"], 3, []),
        ("rs232 flood 2", ["RS232 continuous send enabled"], 0,
         [(PORTMAN, 170, u32(4) + u32(2))]),
        ("rs232 flood", ["Invalid on/off flag!"], 3, []),
        ("rs232 log ff", ["RS232 console logging set to 0xFF"], 0,
         [(PORTMAN, 170, u32(5) + u32(0xFF))]),
        ("rs232 log -2", ["Invalid mask!"], 3, []),
        ("rs232 DLY 1", bad, 2, []),
        ("rs232 speed 1", bad, 2, []),
        ("rs232", bad, 2, []),
        # in the shell itself
        ("sympush 3", ["Setting symmetric push: 3", "NOT IMPLEMENTED!!"], 0, []),
        ("test x", [], 0, []),
        # chains as a script runs them
        ("br 1 2::pldt 3", ["Setting payload type: 3"], 0,
         [(CODEC, 123, u32(1) + u32(2)), (CODEC, 140, u32(3))]),
        ("call studio::pldt 3::clip", bad + ["Setting payload type: 3"], 0,
         [(CODEC, 140, u32(3)), (UI, 111, b"")]),
    ]


def sent_by_shell(taken):
    """What the row's shell sent, by receiver, in order: [(type, code, fields)]."""
    found = []
    for t in TYPES:
        found += [(t, code, body) for code, source, body in taken[t]
                  if code != MARK and source != FROM_CORE]
    return found


def check_row(row, stdout, taken, connected=True):
    line, lines, result, expected = row
    got_lines = printed_lines(stdout, line, connected)
    # a handler's non-negative result does not stop the line: the line's result is 0
    del result
    want = lines + ["Command '%s' executed with result 0" % line]
    check(got_lines == want, "%r printed %r, not %r" % (line, got_lines, want))
    if taken is None:
        return
    got = sent_by_shell(taken)
    # the order within one receiver is kept; receivers are compared apart
    want_sorted = sorted(expected, key=lambda m: m[0])
    got_sorted = sorted(got, key=lambda m: m[0])
    check(got_sorted == want_sorted, "%r sent %r, not %r" % (line, got, expected))


def core_rows(shell, peers, log):
    """The commands the core acts on itself."""
    out = run_shell(shell, "c rvcp:studio2@radio")
    check(printed_lines(out, "c", True) ==
          ["Call issued to rvcp:studio2@radio",
           "Command 'c rvcp:studio2@radio' executed with result 0"], "c: %r" % out)
    taken = peers.row_end()
    check((73, 0, s("studio2") + s("radio")) in taken[TELEPHONY],
          "c: no connect request at the call engine: %r" % taken[TELEPHONY])
    states = [struct.unpack_from("<I", b)[0] for c, src, b in taken[UI] if c == 39 and src == FROM_CORE]
    check(states, "c: the front panel saw no call state: %r" % taken[UI])

    out = run_shell(shell, "d")
    check(printed_lines(out, "d", True) ==
          ["Disconnect issued.", "Command 'd' executed with result 0"], "d: %r" % out)
    taken = peers.row_end()
    check(any(c == 74 and src == FROM_CORE for c, src, b in taken[TELEPHONY]),
          "d: no disconnect at the call engine: %r" % taken[TELEPHONY])
    check(any(c == 39 and src == FROM_CORE for c, src, b in taken[UI]),
          "d: the front panel saw no call state: %r" % taken[UI])

    out = run_shell(shell, "popup On air$in 10 s")
    check(printed_lines(out, "popup", True) ==
          ["Command 'popup On air$in 10 s' executed with result 0"], "popup: %r" % out)
    taken = peers.row_end()

    def is_notice(m):
        return m[0] == 40 and m[2].startswith(s("On air\nin 10 s"))

    for t in TYPES:
        check(any(is_notice(m) for m in taken[t]), "popup: no notice at type %d: %r" % (t, taken[t]))
    # No marker travels to the shell's type: its notice can still be on its way among
    # other broadcasts, so it is waited for by itself.
    peers.wait_for_message(SHELL, is_notice, taken[SHELL], 5,
                           "popup: no notice at type %d" % SHELL)

    out = run_shell(shell, "logmsg hello  log")
    check(out.endswith(b"Shell-1: User message: hello log\nSent to system log: <hello log>\r\n"
                       b"Command 'logmsg hello  log' executed with result 0\r\n"), "logmsg: %r" % out)
    log.wait_for("User message: hello log")


def kill_row(shell, peers):
    """Last: the core shuts down; every client hears it, an attached shell ends with 0."""
    beside = subprocess.Popen([shell], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
    try:
        seen = b""
        limit = time.monotonic() + 10
        while b"Shell connected to server." not in seen:
            check(time.monotonic() < limit, "the attached shell did not connect: %r" % seen)
            ready, _, _ = select.select([beside.stdout], [], [], 0.5)
            if ready:
                seen += beside.stdout.read1(4096)
        out = run_shell(shell, "kill dds")
        check(printed_lines(out, "kill", True) ==
              ["Send shutdown request to core...", "Command 'kill dds' executed with result 0"],
              "kill: %r" % out)
        peers.wait(lambda: len(peers.closed) == len(TYPES) + 1, 10,
                   "not every client heard the close: %r" % sorted(peers.closed))
        check(beside.wait(timeout=10) == 0, "the attached shell's status %s" % beside.returncode)
    finally:
        if beside.poll() is None:
            beside.kill()
            beside.wait()
        beside.stdin.close()
        beside.stdout.close()


def table(shell, peers_dir, values):
    sys.path.insert(0, peers_dir)
    import corelink
    log = LogSink()
    peers = Peers(corelink)
    peers.row_end()  # the greetings
    all_out = b""
    for row in rows(values):
        out = run_shell(shell, row[0])
        all_out += out
        check_row(row, out, peers.row_end())
    core_rows(shell, peers, log)
    pw = values["public_password"].encode()
    check(pw not in all_out, "the public group's password was printed")
    lines = log.drain()
    check(not any(values["public_password"] in line for line in lines),
          "the password is in a log line")
    kill_row(shell, peers)


def no_core(shell, _peers_dir, values):
    """Without a core every sending row prints its own lines and gives its result; runs
    in parallel, since each shell first tries to connect for a few seconds."""
    todo = [r for r in rows(values) if r[2] in (0, 1) and r[3]]
    for at in range(0, len(todo), 24):
        batch = todo[at:at + 24]
        procs = [subprocess.Popen([shell, "-cmd", r[0]], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                 for r in batch]
        for r, p in zip(batch, procs):
            out, _ = p.communicate(timeout=60)
            check(p.returncode == 0, "%r: status %d" % (r[0], p.returncode))
            check_row(r, out, None, connected=False)


SCENARIOS = {"table": table, "no_core": no_core}

if __name__ == "__main__":
    try:
        setup = dict(zip(SETUP, sys.argv[5:]))
        setup["public_password"] = sys.argv[4]
        SCENARIOS[sys.argv[1]](sys.argv[2], sys.argv[3], setup)
    except Fail as failure:
        print("FAILED:", failure, flush=True)
        sys.exit(1)
    print("PASSED", flush=True)
