#!/usr/bin/env python3
"""Reads an `strace -f --pidns-translation` log of the test suite and prints every call
that could change the machine: exit status 1 when there was one, else 0.

Only the listed calls count, matched by name; any other line (exits, lost tracees,
calls traced to follow the processes) is no finding. Mounting calls are allowed in a
task whose mount namespace is private (bubblewrap confining a command makes its mounts
there, slave to the machine's, so nothing propagates back); interface-changing ioctls
are allowed in a task whose network namespace is private (the interface tests set up
`lo` and a veth pair inside one). Which tasks those are follows from the log itself:
a successful unshare() or a clone() with CLONE_NEWNS / CLONE_NEWNET makes the namespace
private, a child inherits its parent's state, setns() makes it unknown (counted as the
machine's) unless the task lives in a user namespace of its own (CLONE_NEWUSER): such a
task holds no capability over the machine's namespaces, so it can only enter private
ones. A task seen without a creation is the machine's.

With --devices, the machine's own devices that a unit's front panel and audio would use
count too (the log must trace the open calls): opening the machine's console (the
console, a virtual terminal; a unit root's console file is the unit's), opening a sound
card, and the console beeper's ioctls anywhere. A task's controlling terminal (/dev/tty,
/dev/pts/) is no console of the machine.

Usage: check-syscalls.py [--devices] LOG
"""
import re
import sys

ALWAYS = {
    "reboot", "iopl", "ioperm", "settimeofday", "clock_settime", "clock_adjtime", "adjtimex",
    "sethostname", "swapon", "swapoff", "kexec_load", "kexec_file_load", "init_module",
    "finit_module", "delete_module",
}
MOUNTING = {"mount", "umount2", "fsmount", "move_mount", "mount_setattr", "open_tree", "pivot_root", "chroot"}
CREATING = {"clone", "clone3", "fork", "vfork"}
TRACED = ALWAYS | MOUNTING | CREATING | {"unshare", "setns", "ioctl"}

LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()(.*)$")
RESULT = re.compile(r"\)\s+=\s+(-?\d+)(?:\s+/\* (\d+) in strace's PID NS \*/)?")
NET_IOCTL = re.compile(r"^\s*\d+,\s*(SIOCSIF\w+)")
BLOCK_IOCTL = re.compile(r"^\s*\d+,\s*(BLKRRPART|BLKPG)\b")
OPENING = {"open", "openat", "openat2", "creat"}
DEVICE_PATH = re.compile(r'"(/dev/(?:console|tty\d+|vc/\d+|snd/[^"]*|dsp\d*|audio\d*|mixer\d*))"')
BEEPER_IOCTL = re.compile(r"^\s*\d+,\s*(KIOCSOUND|KDMKTONE)\b")


class Task:
    __slots__ = ("net", "mnt", "user", "seen", "early")

    def __init__(self, net=False, mnt=False, user=False, seen=True):
        self.net = net
        self.mnt = mnt
        self.user = user
        # A child can make its first calls before the tracer has logged the return of
        # the clone that made it (its parent's "resumed" line comes later on a loaded
        # machine). Such a task's calls wait in early until its creation shows which
        # namespaces it has; a task never seen created is the machine's.
        self.seen = seen
        self.early = []


def reads_only(name, args):
    # adjtimex / clock_adjtime with modes=0 only read the clock's state.
    return name in ("adjtimex", "clock_adjtime") and re.search(r"\{modes=0,", args) is not None


def finding(name, args, task, devices=False):
    if devices:
        if name in OPENING:
            # Tried is enough: a unit never reaches for the machine's devices.
            return DEVICE_PATH.search(args) is not None
        if name == "ioctl" and BEEPER_IOCTL.match(args):
            return True
    if name in ALWAYS:
        return not reads_only(name, args)
    if name in MOUNTING:
        return not task.mnt
    if name == "ioctl":
        if BLOCK_IOCTL.match(args):
            return True
        return NET_IOCTL.match(args) is not None and not task.net
    return False


def apply(tasks, pid, name, args, whole, hits, devices=False):
    """One finished call of a task: follows its namespaces, or records a finding."""
    task = tasks.get(pid)
    if task is None:
        task = tasks[pid] = Task(seen=False)
    if not task.seen:
        task.early.append((name, args, whole))
        return
    result = RESULT.search(args)
    code = int(result.group(1)) if result else -1
    if name in CREATING:
        if code > 0:
            child = int(result.group(2) or result.group(1))
            early = tasks[child].early if child in tasks and not tasks[child].seen else []
            tasks[child] = Task(task.net or "CLONE_NEWNET" in args, task.mnt or "CLONE_NEWNS" in args,
                                task.user or "CLONE_NEWUSER" in args)
            for call in early:
                apply(tasks, child, *call, hits, devices)
        return
    if name == "unshare":
        if code == 0:
            task.net = task.net or "CLONE_NEWNET" in args
            task.mnt = task.mnt or "CLONE_NEWNS" in args
            task.user = task.user or "CLONE_NEWUSER" in args
        return
    if name == "setns":
        if code == 0 and not task.user:
            every = re.search(r",\s*0\)", args) is not None
            if every or "CLONE_NEWNET" in args:
                task.net = False
            if every or "CLONE_NEWNS" in args:
                task.mnt = False
        return
    if finding(name, args, task, devices):
        hits.append(whole)


def check(lines, devices=False):
    tasks = {}
    pending = {}
    hits = []
    for raw in lines:
        line = raw.rstrip("\n")
        m = LINE.match(line)
        if not m:
            continue
        pid = int(m.group(1))
        if not tasks:
            # The first task of the log is the one the tracer started: the machine's.
            tasks[pid] = Task()
        resumed = m.group(2)
        name = resumed or m.group(3)
        if name not in TRACED and not (devices and name in OPENING):
            continue
        rest = m.group(4)
        if resumed:
            start, first = pending.pop((pid, name), ("", ""))
            args = start + rest
            whole = first + " ... " + line if first else line
        else:
            args = rest
            whole = line
        if rest.endswith("<unfinished ...>"):
            pending[(pid, name)] = (args[: -len("<unfinished ...>")], line)
            continue
        apply(tasks, pid, name, args, whole, hits, devices)
    # Tasks whose creation never showed are the machine's.
    for pid in list(tasks):
        task = tasks[pid]
        if not task.seen:
            task.seen = True
            for call in task.early:
                apply(tasks, pid, *call, hits, devices)
            task.early = []
    return hits


def main():
    args = sys.argv[1:]
    devices = args[:1] == ["--devices"]
    if devices:
        args = args[1:]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(args[0], errors="replace") as log:
        hits = check(log, devices)
    if hits:
        print("the test suite made system calls that change the machine:", file=sys.stderr)
        for hit in hits:
            print("  " + hit, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
