"""A client of the web process's applet relay (TCP 7177), written from its framing: C5 39,
a big-endian 16-bit length, then one core-link message from its code on, little-endian.
Core-link clients play the shell (type 5, the test's driver), ui (3), hardware (1) and
telephony (6). Checks a scenario; exit status 0 when every check held, else the first
failed check is printed.

Usage: applet_relay.py <scenario> <stand-ins folder> <html output file> <web port>
  relay   the logins, nothing before the login, the code table, the meter subscription,
          one client at a time, the replay of the last call, bad headers and the
          oversized frame, the close lines and listening again
  stalled a logged-in client that stops reading while the web process is flooded
The meter block is written through the unit's segment (unit_checks.meter_words)."""

import http.client
import select
import socket
import struct
import sys
import threading
import time

from unit_checks import check, meter_words, run, wait_until

RELAY = ("127.0.0.1", 7177)
HARDWARE, UI, SHELL, TELEPHONY, HTML = 1, 3, 5, 6, 7
PASSWORD_ID = 0
LOGIN, ACCEPTED, REFUSED = 2, 0, 1
SYSVAR_UPDATE, REQUEST_ALL, BUDDY_LIST, BUDDY_REQUEST = 15, 17, 25, 26
CALL, NOTICE, MELODY, PANIC = 39, 40, 62, 114
GROUP_QUERY, BROWSE, TEL_BUDDIES = 94, 96, 97
SW_INFO, METERS = 156, 158
LOGIN_WINDOW_S = 5


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def text_item(var_id, text):
    return u32(var_id) + u32(ord("s")) + text.encode() + b"\0"


def frame(payload):
    return b"\xC5\x39" + struct.pack(">H", len(payload)) + payload


class Peers:
    """The core-link clients; a thread answers keep-alives and keeps every message."""

    def __init__(self, corelink):
        self.links = {t: corelink.CoreLink(t, corelink.Record(None))
                      for t in (SHELL, UI, HARDWARE, TELEPHONY)}
        for t, link in self.links.items():
            check(link.connect(), "the client of type %d is not admitted" % t)
        self.got = {t: [] for t in self.links}
        self.lock = threading.Condition()
        threading.Thread(target=self.pump, daemon=True).start()

    def pump(self):
        by_fd = {link.fileno(): (t, link) for t, link in self.links.items()}
        while True:
            ready, _, _ = select.select(list(by_fd), [], [], 0.5)
            for fd in ready:
                t, link = by_fd[fd]
                try:
                    got = link.receive()
                except EOFError:
                    return
                if got is not None:
                    with self.lock:
                        self.got[t].append(got)
                        self.lock.notify_all()

    def send(self, code, body=b"", destination=0):
        self.links[SHELL].send(code, body, destination)

    def mark(self, t):
        with self.lock:
            return len(self.got[t])

    def wait_for(self, t, code, since, seconds=5, body=None):
        """The body of the first message of that code at client t after mark since."""
        limit = time.monotonic() + seconds
        with self.lock:
            while True:
                for c, b in self.got[t][since:]:
                    if c == code and (body is None or b == body):
                        return b
                left = limit - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)

    def set_password(self, text):
        """PASSWD for the whole unit; returns once html holds it: html answers a software
        question of the shell only after it has handled the update sent before it."""
        since = self.mark(SHELL)
        self.send(SYSVAR_UPDATE, text_item(PASSWORD_ID, text))
        self.send(SW_INFO, b"", HTML)
        check(self.wait_for(SHELL, SW_INFO, since) is not None, "html did not answer")


class Relay:
    """One relay client: frames out, frames in with their arrival times."""

    def __init__(self, source="127.0.0.1", rcvbuf=None):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if rcvbuf is not None:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.bind((source, 0))
        self.sock.connect(RELAY)
        self.data = b""
        self.frames = []
        self.closed = False

    def send(self, code, body=b""):
        self.sock.sendall(frame(u32(code) + body))

    def raw(self, data):
        self.sock.sendall(data)

    def pump(self, timeout):
        self.sock.settimeout(timeout)
        try:
            got = self.sock.recv(65536)
        except socket.timeout:
            return
        except ConnectionResetError:
            got = b""
        if not got:
            self.closed = True
            return
        self.data += got
        while len(self.data) >= 4:
            check(self.data[:2] == b"\xC5\x39", "a frame without its marker: %r" % self.data[:8])
            n = struct.unpack(">H", self.data[2:4])[0]
            if len(self.data) < 4 + n:
                break
            payload, self.data = self.data[4:4 + n], self.data[4 + n:]
            code = struct.unpack("<I", payload[:4])[0]
            self.frames.append((time.monotonic(), code, payload[4:]))

    def next_frame(self, code=None, seconds=5, prefix=b""):
        """The first frame kept (of that code, its body starting with prefix), taken from
        the list; None at the deadline."""
        limit = time.monotonic() + seconds
        while True:
            for i, f in enumerate(self.frames):
                if (code is None or f[1] == code) and f[2].startswith(prefix):
                    return self.frames.pop(i)
            if self.closed or time.monotonic() >= limit:
                return None
            self.pump(min(0.1, max(0.01, limit - time.monotonic())))

    def quiet(self, seconds, code=None):
        """True when no frame (of that code) arrives within seconds."""
        limit = time.monotonic() + seconds
        while time.monotonic() < limit and not self.closed:
            self.pump(0.05)
        return not any(code is None or f[1] == code for f in self.frames)

    def until_closed(self, seconds):
        limit = time.monotonic() + seconds
        while not self.closed and time.monotonic() < limit:
            self.pump(0.1)
        return self.closed

    def login(self, password):
        self.send(LOGIN, password.encode() + b"\0")
        answer = self.next_frame()
        check(answer is not None, "no answer to the login")
        return answer[1]

    def close(self):
        self.sock.close()


class Log:
    """html's output file: the lines it logged, read as they come."""

    def __init__(self, path):
        self.path = path

    def has(self, text):
        with open(self.path, errors="replace") as f:
            return text in f.read()

    def count(self, text):
        with open(self.path, errors="replace") as f:
            return f.read().count(text)

    def wait(self, text, seconds=5):
        wait_until(lambda: self.has(text), seconds, "no line %r" % text)


def connect_relay(source="127.0.0.1", rcvbuf=None, seconds=5):
    """A relay client once the port listens (it listens again after a client left)."""
    limit = time.monotonic() + seconds
    while True:
        try:
            return Relay(source, rcvbuf)
        except ConnectionRefusedError:
            check(time.monotonic() < limit, "the relay does not listen")
            time.sleep(0.05)


def logins(peers, log):
    peers.set_password("")
    for offered in ("", "anything"):
        client = connect_relay()
        check(client.login(offered) == REFUSED, "a login without unit password was accepted")
        check(client.until_closed(5), "the relay kept a refused client")
        client.close()
    log.wait("refused: no unit password set")
    peers.set_password("relay-secret")
    check(log.count("Java client login from 127.0.0.1 failed") == 0, "an empty password failed")

    # Before the login nothing goes either way, and the login goes nowhere.
    client = connect_relay()
    marks = {t: peers.mark(t) for t in (UI, HARDWARE, TELEPHONY, SHELL)}
    client.send(MELODY, u32(3))
    client.send(NOTICE, b"early\0" + u32(0) + bytes(8))
    client.send(GROUP_QUERY, b"")
    peers.send(NOTICE, b"to html\0" + u32(0) + bytes(8), HTML)
    check(client.quiet(1.0), "a frame reached the client before its login")
    check(peers.wait_for(HARDWARE, MELODY, marks[HARDWARE], 0.2) is None, "62 went in early")
    check(peers.wait_for(TELEPHONY, GROUP_QUERY, marks[TELEPHONY], 0.2) is None, "94 went in")
    check(peers.wait_for(UI, NOTICE, marks[UI], 0.2, b"early\0" + u32(0) + bytes(8)) is None,
          "40 went in early")
    log.wait("HTML-2: Java client not logged in, message dropped (62)")
    check(client.login("relay-secre") == REFUSED, "a wrong password was accepted")
    check(client.until_closed(5), "the relay kept a client with a wrong password")
    client.close()
    check(not log.has("relay-secre"), "the offered password was logged")
    log.wait("HTML-2: Java client login from 127.0.0.1 failed")

    # An address that keeps failing is locked out, even with the right password then;
    # other addresses are not.
    for attempt in range(5):
        other = connect_relay("127.0.0.9")
        check(other.login("guess%d" % attempt) == REFUSED, "a guess was accepted")
        other.until_closed(5)
        other.close()
    other = connect_relay("127.0.0.9")
    check(other.login("relay-secret") == REFUSED, "a locked address logged in")
    other.close()
    log.wait("Java client login from 127.0.0.9 refused: address locked after failed logins")

    # A connection that does not log in is closed after a while.
    silent = connect_relay()
    start = time.monotonic()
    check(silent.until_closed(LOGIN_WINDOW_S + 10), "a silent client stayed")
    check(time.monotonic() - start >= LOGIN_WINDOW_S - 0.5, "the silent client went early")
    silent.close()
    log.wait("Java client dropped: no login in time")


def code_table(peers, log, client):
    # Into the core link: each permitted code at its process type.
    for code, target, body in ((MELODY, HARDWARE, u32(7)),
                               (GROUP_QUERY, TELEPHONY, b"grp\0"),
                               (BROWSE, TELEPHONY, b"dev\0"),
                               (TEL_BUDDIES, TELEPHONY, u32(1)),
                               (PANIC, UI, u32(2))):
        since = peers.mark(target)
        client.send(code, body)
        check(peers.wait_for(target, code, since, 5, body) is not None,
              "code %d did not reach type %d" % (code, target))
    # The core's own: a notice goes to every client, a variable update too; the
    # requests are answered to html, which forwards the answers.
    since = peers.mark(UI)
    client.send(NOTICE, b"from the applet\0" + u32(0) + bytes(8))
    check(peers.wait_for(UI, NOTICE, since) is not None, "the notice did not reach the core")
    client.send(REQUEST_ALL)
    check(client.next_frame(SYSVAR_UPDATE) is not None, "no variables after 17")
    client.send(BUDDY_REQUEST)
    check(client.next_frame(BUDDY_LIST) is not None, "no phonebook after 26")
    # Everything html receives goes out to the client.
    peers.send(NOTICE, b"for html\0" + u32(5) + bytes(8), HTML)
    check(client.next_frame(NOTICE, prefix=b"for html\0") is not None, "a notice to html not relayed")
    client.send(70, u32(1))
    log.wait("HTML-2: Java client not permitted to issue this message (70)")


def meters(client, block):
    block[0], block[1], block[2], block[3] = 0x11112222, 0xFFFF0001, 0x7FFFFFFF, 0x80000000
    client.send(METERS, u32(1) + u32(0))  # 12 bytes: ignored
    check(client.quiet(1.5, METERS), "a 12-byte subscription started the meters")
    start = time.monotonic()
    client.send(METERS, u32(1))
    first = client.next_frame(METERS, 5)
    check(first is not None, "no meter message")
    delay = first[0] - start
    # Never early; late by as much as a loaded machine's select loop may be.
    check(0.95 <= delay <= 5, "the first meter message after %.2f s" % delay)
    check(first[2] == struct.pack("<4I", 0x11112222, 0xFFFF0001, 0x7FFFFFFF, 0x80000000),
          "meter words %r" % first[2])
    times = [first[0]]
    for _ in range(10):
        f = client.next_frame(METERS, 3)
        check(f is not None, "the meter messages stopped")
        times.append(f[0])
    gap = (times[-1] - times[0]) / (len(times) - 1)
    check(0.29 <= gap <= 1.0, "meter messages every %.3f s" % gap)
    client.send(METERS, u32(0))
    client.next_frame(METERS, 0.4)  # one may be on its way
    check(client.quiet(1.0, METERS), "the meters went on after the subscription ended")


def framing(peers, log, client):
    # Garbage is thrown away; the frames after it are read again.
    client.raw(b"\x00\x01\x02\x03garbage")
    since = peers.mark(HARDWARE)
    limit = time.monotonic() + 5
    while peers.wait_for(HARDWARE, MELODY, since, 0.2) is None:
        check(time.monotonic() < limit, "no frame got through after garbage")
        client.send(MELODY, u32(9))
    # A frame longer than a core-link message of the relay is dropped; the next is read.
    since = peers.mark(HARDWARE)
    client.raw(frame(u32(MELODY) + bytes(3997)))
    client.send(MELODY, u32(11))
    check(peers.wait_for(HARDWARE, MELODY, since, 5, u32(11)) is not None, "the next frame lost")
    check(peers.wait_for(HARDWARE, MELODY, since, 0.3, bytes(3997)) is None, "the long frame went")
    log.wait("HTML-2: Java client message too long (4001 bytes, code 62) - dropped")


def relay(peers, log):
    logins(peers, log)
    client = connect_relay()
    check(client.login("relay-secret") == ACCEPTED, "the right password was refused")
    log.wait("Java client logged in from 127.0.0.1")
    try:
        Relay()
        check(False, "a second client was accepted")
    except (ConnectionRefusedError, ConnectionResetError):
        pass
    code_table(peers, log, client)
    meters(client, meter_words())
    framing(peers, log, client)

    # The last call state passes through html; the next client gets it after its login.
    call = u32(12) + u32(1) + u32(16)
    peers.send(CALL, call, HTML)
    check(client.next_frame(CALL) is not None, "the call message was not relayed")
    # The applet's own close (a close with unread frames would be a reset instead).
    client.sock.shutdown(socket.SHUT_WR)
    log.wait("Java server: receive error 0, ")
    log.wait("Java client disconnected.")
    client.close()
    later = connect_relay()
    check(later.quiet(0.5), "the replay came before the login")
    check(later.login("relay-secret") == ACCEPTED, "the second login was refused")
    replay = later.next_frame(CALL)
    check(replay is not None and replay[2] == call, "no replay of the last call")
    later.close()


def status_answers(port):
    start = time.monotonic()
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request("GET", "/status")
    answer = connection.getresponse()
    answer.read()
    connection.close()
    check(answer.status == 200, "the status page answered %d" % answer.status)
    return time.monotonic() - start


def stalled(peers, log, port):
    peers.set_password("relay-secret")
    # Small send buffers from now on, in this test's own network namespace, so that the
    # stalled client's buffers fill in moments.
    with open("/proc/sys/net/ipv4/tcp_wmem", "w") as wmem:
        wmem.write("4096 4096 4096")
    client = connect_relay(rcvbuf=2048)
    check(client.login("relay-secret") == ACCEPTED, "the login was refused")
    text = b"n" * 900 + b"\0" + u32(0) + bytes(8)
    slowest = 0.0
    sent = 0
    while not log.has("Java client does not read ("):
        check(sent < 5000, "the stalled client was never dropped")
        for _ in range(20):
            peers.send(NOTICE, text, HTML)
        sent += 20
        slowest = max(slowest, status_answers(port))
    check(slowest < 5.0, "the status page took %.2f s while the client stalled" % slowest)
    log.wait("Java client disconnected.")
    client.close()
    check(status_answers(port) < 5.0, "the status page slow after the drop")
    again = connect_relay()
    check(again.login("relay-secret") == ACCEPTED, "no login after the stalled client")
    again.close()


def main():
    scenario, standins, html_out, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    sys.path.insert(0, standins)
    import corelink
    return run({"relay": lambda: relay(Peers(corelink), Log(html_out)),
                "stalled": lambda: stalled(Peers(corelink), Log(html_out), port)}, scenario)


if __name__ == "__main__":
    sys.exit(main())
