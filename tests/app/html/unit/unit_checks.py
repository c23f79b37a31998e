"""What the web unit's scenario scripts share: the failed check, waiting for a condition
with a deadline, and the meter block of the unit (the System V segment of key 0x76135902
in this IPC namespace, which html creates), written as the audio engine writes it."""

import ctypes
import time

METER_KEY = 0x76135902
METER_BYTES = 16


class Fail(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Fail(what)


def wait_until(cond, seconds, what, step=0.05):
    limit = time.monotonic() + seconds
    while not cond():
        check(time.monotonic() < limit, what)
        time.sleep(step)


def meter_words():
    """The four 32-bit words of the meter block, writable."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.shmat.restype = ctypes.c_void_p
    libc.shmat.argtypes = (ctypes.c_int, ctypes.c_void_p, ctypes.c_int)
    shmid = libc.shmget(METER_KEY, METER_BYTES, 0)
    check(shmid >= 0, "no meter segment (errno %d)" % ctypes.get_errno())
    address = libc.shmat(shmid, None, 0)
    check(address not in (None, ctypes.c_void_p(-1).value), "cannot attach the meter block")
    return (ctypes.c_uint32 * 4).from_address(address)


def run(scenarios, name, *args):
    """Runs one scenario: exit status 0 when its checks held, else 1 with the failure."""
    try:
        scenarios[name](*args)
    except Fail as failure:
        print("FAIL:", failure, flush=True)
        return 1
    print("OK", flush=True)
    return 0
