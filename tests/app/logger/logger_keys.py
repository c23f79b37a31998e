#!/usr/bin/env python3
"""Drives `logger interact` under a pseudo-terminal: Core, Codec and HTML lines by UDP,
then the keys of a table, each with the text it must print; the "f" file against the
stored lines; byte 3 ending the program with the terminal as before.

  logger_keys.py LOGGER WORKDIR
Prints "ok" when every check passed."""
import gzip
import os
import pty
import select
import socket
import sys
import time

logger, workdir = sys.argv[1], sys.argv[2]
STAMP = "2026-12-27 10:00:00.000 "
LINES = [STAMP + "Core-1: core one\n", STAMP + "Codec-3: codec three\n",
         STAMP + "HTML-6: html six\n"]

pid, fd = pty.fork()
if pid == 0:
    os.chdir(workdir)
    os.execv("/bin/sh", ["sh", "-c",
                         'stty -a; echo BEFORE-END; "$0" interact; echo "STATUS $?"; stty -a; echo AFTER-END',
                         logger])
out = b""


def read_until(text, limit=10.0, start=0):
    global out
    end = time.time() + limit
    while out.find(text, start) < 0 and time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                out += os.read(fd, 65536)
            except OSError:
                break
    return out.find(text, start) >= 0


def check(ok, what):
    if not ok:
        print("FAILED:", what, repr(out[-2000:]))
        sys.exit(1)


check(read_until(b"Press '?' to get help"), "banner")
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for line in LINES:
    s.sendto(line.encode() + b"\0", ("127.0.0.1", 7997))
check(read_until(b"html six"), "lines echoed")

CR = "\r\n"
cases = [
    (b"\r", "------ Last 3 of: "),
    (b"D", "------ Core disabled" + CR),
    (b"A", "------ All of all channels" + CR + LINES[0].strip() + CR),
    (b"a", "------ All of: Hardware Codec"),
    (b"5", "------ Display from log level 5" + CR),
    (b"a", "------ All of: Hardware Codec UI Storage Shell Telephony HTML SIP Netkeeper Portman CGI "
     + CR + LINES[2].strip() + CR),
    (b"0", "------ Display from log level 0" + CR),
    (b"-", "------ All disabled" + CR),
    (b"+", "------ All enabled" + CR),
    (b"\x1b[A", "------" + CR + "------" + CR + "------" + CR + "MARK"),
    (b"f", "------ logger.txt created" + CR),
    (b"?", "Number of log messages in storage:" + CR + "  3, accumulating" + CR),
    (b"!?", "Number of log messages in storage:" + CR + "  0, accumulating" + CR),
]
for keys, want in cases:
    start = len(out)
    os.write(fd, keys)
    if want.endswith("MARK"):
        # No output of its own to wait for: an unknown key after it marks the end.
        want = want[:-4]
    check(read_until(want.encode(), start=start), (keys, want))

# The f key's file: the stored lines, compressed, in the working folder.
target = os.path.join(workdir, "logger.txt.gz")
end = time.time() + 10
while not os.path.exists(target) and time.time() < end:
    time.sleep(0.05)
check(os.path.exists(target), "logger.txt.gz")
check(gzip.open(target).read().decode() == "".join(LINES), "file content")

os.write(fd, b"\x03")
check(read_until(b"AFTER-END"), "end on byte 3")
os.waitpid(pid, 0)
text = out.decode(errors="replace").replace("\r", "")
check("Logger exited." in text and "STATUS 0" in text, "exit")
before = text.split("BEFORE-END")[0].strip()
after = text.split("STATUS 0")[1].split("AFTER-END")[0].strip()
check(before == after, "terminal settings")
print("ok")
