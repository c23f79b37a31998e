"""Runs the built shell on a pseudo-terminal of its own and checks one scenario of its
console; exit status 0 when it held. Usage: shell_console.py <scenario> <shell> [<peers>]
(<peers>: the folder of the stand-ins' core-link client)."""

import os
import resource
import select
import signal
import struct
import subprocess
import sys
import termios
import time


class Fail(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Fail(what)


class Console:
    """The shell on a pseudo-terminal: keys in, everything it printed collected."""

    def __init__(self, shell, args=()):
        self.master, self.slave = os.openpty()
        self.before = self.stty()
        self.proc = subprocess.Popen([shell] + list(args), stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, start_new_session=True, close_fds=True)
        self.text = b""

    def stty(self):
        return subprocess.run(["stty", "-a"], stdin=self.slave, capture_output=True,
                              check=True).stdout

    def send(self, keys):
        os.write(self.master, keys if isinstance(keys, bytes) else keys.encode())

    def read_for(self, seconds):
        limit = time.monotonic() + seconds
        while True:
            left = limit - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.text += chunk

    def wait_for(self, needle, seconds=10.0, start=0):
        needle = needle if isinstance(needle, bytes) else needle.encode()
        limit = time.monotonic() + seconds
        while needle not in self.text[start:]:
            left = limit - time.monotonic()
            check(left > 0, "no %r in %r" % (needle, self.text[-600:]))
            self.read_for(min(left, 0.2))
        return self.text.index(needle, start) + len(needle)

    def stays_without(self, needle, seconds):
        self.read_for(seconds)
        check(needle.encode() not in self.text, "unexpected %r in %r" % (needle, self.text[-600:]))

    def end(self, seconds=10.0):
        limit = time.monotonic() + seconds
        while self.proc.poll() is None and time.monotonic() < limit:
            self.read_for(0.1)
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            raise Fail("the shell did not end; output %r" % self.text[-600:])
        self.read_for(0.1)
        return self.proc.returncode

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)


def raw_now(console):
    attrs = termios.tcgetattr(console.slave)
    iflag, oflag, lflag = attrs[0], attrs[1], attrs[3]
    return (not lflag & (termios.ECHO | termios.ICANON | termios.ISIG | termios.IEXTEN)
            and not oflag & termios.OPOST and not iflag & (termios.ICRNL | termios.IXON))


def terminal(shell, _peers):
    c = Console(shell)
    try:
        c.wait_for(">>")
        check(raw_now(c), "the terminal is not raw while the shell runs")
        c.send("exit\r")
        c.wait_for("Bye!\r\n")
        check(c.end() == 0, "exit status %s" % c.proc.returncode)
        check(c.stty() == c.before, "stty -a differs after exit")
        check(not raw_now(c), "still raw")
    finally:
        c.close()


def keys(shell, _peers):
    c = Console(shell)
    try:
        c.wait_for(">>")
        c.send("\x03\x1a")  # Ctrl-C and Ctrl-Z are bytes to the editor
        c.send("test\r")
        at = c.wait_for("test\r\n>>")
        check(c.proc.poll() is None, "the shell ended on Ctrl-C")
        c.send("\x1b[A")
        c.wait_for("\r\n>>test", start=at)
        c.send("\r")
        c.send("nope\r")
        c.wait_for("ERROR: Unknown command: nope\r\n>>")
        c.send("\x1b\x1bquit\r")
        c.wait_for("Bye!")
        check(c.end() == 0, "exit status")
    finally:
        c.close()


def end_of_input(shell, _peers):
    start = time.monotonic()
    proc = subprocess.Popen([shell], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    try:
        out, _ = proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise Fail("the shell did not end at the end of its input")
    took = time.monotonic() - start
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = usage.ru_utime + usage.ru_stime
    check(proc.returncode == 0, "status %d" % proc.returncode)
    check(b"Bye!" not in out, "Bye! at the end of input")
    check(cpu < 0.5 + 0.1 * took, "CPU %.2f s in %.2f s" % (cpu, took))


def no_core(shell, _peers):
    c = Console(shell)
    try:
        at = c.wait_for("WARNING: Cannot connect to server!", seconds=15)
        c.wait_for(">>", start=at)
        c.send("exit\r")
        check(c.end() == 0, "exit status")
    finally:
        c.close()


def one_shot(shell, _peers):
    cases = [
        (["-cmd", "test::verbose on"], "", "verbose: 1\r\nCommand 'test::verbose on' executed with result 0\r\n"),
        # no web process answers "ver"; the core answers "ps" with its client list
        (["-cmd", "\"ver::ps\""], "Receive error code -8390\r\n| messages", "Command 'ver::ps' executed with result 0\r\n"),
        (["-cmd", "nope"], "", "ERROR: Unknown command: nope\r\nCommand 'nope' executed with result 0\r\n"),
        (["-cmd", "exit"], "", "Bye!\r\nCommand 'exit' executed with result -1\r\n"),
        (["-cmd", "end"], "", "Bye!\r\nCommand 'end' executed with result -1\r\n"),
        (["-cmd", "verbose maybe"], "", "Bad parameter\r\nCommand 'verbose maybe' executed with result 0\r\n"),
    ]
    for args, inside, tail in cases:
        out = subprocess.run([shell] + args, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=20)
        check(out.returncode == 0, "%s: status %d" % (args, out.returncode))
        check(b"Shell connected to server.\n" in out.stdout, "%s: not connected: %r" % (args, out.stdout))
        check(out.stdout.endswith(tail.encode()), "%s: %r" % (args, out.stdout[-300:]))
        for part in inside.split("|"):
            check(part.encode() in out.stdout, "%s: no %r in %r" % (args, part, out.stdout[-300:]))
        check(b">>" not in out.stdout, "%s: a prompt in one-shot mode" % args)


def reports(shell, peers):
    sys.path.insert(0, peers)
    import corelink
    link = corelink.CoreLink(6, corelink.Record(None))
    check(link.connect(), "the telephony-type client is not admitted")
    c = Console(shell)
    try:
        c.wait_for("Shell connected to server.")
        c.wait_for(">>")
        z = b"\0"
        names = z.join([b"studio", b"public", b""])
        entry = b"dev1\0public\0" + bytes([1]) + b"dev2\0grp\0" + bytes([2])
        link.send(7, entry, destination=5)
        c.stays_without("Clients online:", 1.0)
        c.send("verbose on\r")
        c.wait_for("verbose: 1")
        link.send(7, entry, destination=5)
        c.wait_for("Clients online:\r\n   1 dev1@public\r\n   2 dev2@grp\r\n")
        link.send(5, names + struct.pack("<IH", 0x0100A8C0, 5004), destination=5)
        c.wait_for("User Alert: studio@public at ip: 192.168.0.1=16820416:5004 ; type at to accept\r\n")
        link.send(11, b"x\0grp\0" + struct.pack("<II", 0xC0A80102, 0), destination=5)
        c.wait_for("   x@grp, ip=192.168.1.2\r\n")
        link.send(159, b"a\0b\0c\0" + struct.pack("<IHIHI", 0x0A000001, 80, 0x7F000001, 443, 7),
                  destination=5)
        c.wait_for("a, b, c, 10.0.0.1, 80, 127.0.0.1, 443, 7\r\n")
        mark = len(c.text)
        link.send(7, b"cut\0pub", destination=5)  # an entry cut short
        link.send(11, b"\x1b[2J\x1b]0;x\x07evil\0g\0" + struct.pack("<II", 1, 0), destination=5)
        at = c.wait_for("@g, ip=0.0.0.1\r\n", start=mark)
        shown = c.text[mark:at]
        check(b"\x1b" not in shown and b"\x07" not in shown, "control characters shown: %r" % shown)
        check(b"?[2J?]0;x?evil@g" in shown, "names not shown with '?': %r" % shown)
        check(b"Clients online:\r\n" in shown and b"cut" not in shown, "cut list: %r" % shown)
        c.send("verbose off\r")
        c.wait_for("verbose: 0")
        link.send(11, b"quiet\0g\0" + struct.pack("<II", 1, 0), destination=5)
        c.stays_without("quiet", 1.0)
        c.send("exit\r")
        check(c.end() == 0, "exit status")
    finally:
        c.close()


def client_list(peers):
    sys.path.insert(0, peers)
    import corelink
    link = corelink.CoreLink(6, corelink.Record(None))
    check(link.connect(), "the telephony-type client is not admitted")
    link.send(4)
    link.sock.settimeout(5)
    limit = time.monotonic() + 5
    while time.monotonic() < limit:
        got = link.receive()
        if got is None:
            continue
        text = struct.pack("<I", got[0]) + got[1]  # the reply is a bare text
        if b" messages" in text:
            return b"\n" + text
    raise Fail("no client list from the core")


def two_shells(shell, peers):
    a, b = Console(shell), Console(shell)
    try:
        a.wait_for("Shell connected to server.")
        b.wait_for("Shell connected to server.")
        a.wait_for(">>")
        b.wait_for(">>")
        listed = client_list(peers)
        check(listed.count(b"\nShell ") == 2,
              "two shells not in the core's list: %r" % listed)
        for c in (a, b):
            c.send("exit\r")
            check(c.end() == 0, "exit status")
    finally:
        a.close()
        b.close()


def core_close(shell, _peers):
    c = Console(shell)
    try:
        c.wait_for("Shell connected to server.")
        c.wait_for(">>")
        print("READY", flush=True)  # the test now stops the core
        check(c.end(seconds=20) == 0, "exit status %s" % c.proc.returncode)
        check(c.stty() == c.before, "stty -a differs after the core's close")
    finally:
        c.close()


SCENARIOS = {f.__name__: f for f in (terminal, keys, end_of_input, no_core, one_shot, reports,
                                     two_shells, core_close)}

if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    try:
        SCENARIOS[sys.argv[1]](sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "")
    except Fail as failure:
        print("FAILED:", failure, flush=True)
        sys.exit(1)
    print("PASSED", flush=True)
