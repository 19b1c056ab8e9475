# SPDX-License-Identifier: MIT
"""Runs a program with its standard output in a state a desktop or a shell
can leave it in, then becomes the program (exec), so that the caller's
process is the program itself.

Usage: stdout_as.py closed PROGRAM
       stdout_as.py stalled REPORT PROGRAM
       stdout_as.py leaving REPORT BYTES PROGRAM

closed   standard output is closed, as after `PROGRAM >&-`.
stalled  a pipe of one page (4096 bytes) that a helper process holds open
         and never reads, as `PROGRAM | sleep 600`. The helper writes to
         REPORT, ten times a second until the program ends, the number of
         bytes waiting in the pipe and whether the write end's open file
         description, which the program shares with it as it would with
         the shell, has been made non-blocking (0 or 1).
leaving  a pipe whose reader takes BYTES bytes, writes them to REPORT and
         ends, as `PROGRAM | head -c BYTES`.
"""

import ctypes
import fcntl
import os
import signal
import sys
import termios
import time

F_SETPIPE_SZ = 1031
PR_SET_PDEATHSIG = 1
PAGE = 4096


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def bytes_waiting(fd):
    buf = bytearray(4)
    fcntl.ioctl(fd, termios.FIONREAD, buf)
    return int.from_bytes(buf, sys.byteorder)


def write_report(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def stalled_reader(read_end, write_end, report):
    """Holds the pipe open without reading; reports how full it is and the
    flags of the write end."""
    die_with_parent()
    while True:
        nonblocking = 1 if fcntl.fcntl(write_end, fcntl.F_GETFL) & os.O_NONBLOCK else 0
        write_report(report, b"%d %d\n" % (bytes_waiting(read_end), nonblocking))
        if os.getppid() == 1:
            os._exit(0)
        time.sleep(0.1)


def leaving_reader(read_end, report, count):
    die_with_parent()
    got = b""
    while len(got) < count:
        chunk = os.read(read_end, count - len(got))
        if not chunk:
            break
        got += chunk
    write_report(report, got)
    os._exit(0)


def main():
    # Python ignores SIGPIPE, and an ignored signal stays ignored across
    # exec: the program gets the default, as from a shell.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    mode = sys.argv[1]
    if mode == "closed":
        program = sys.argv[2:]
        os.close(1)
        os.execv(program[0], program)
    report = sys.argv[2]
    read_end, write_end = os.pipe()
    if mode == "stalled":
        fcntl.fcntl(write_end, F_SETPIPE_SZ, PAGE)
        program = sys.argv[3:]
        child = lambda: stalled_reader(read_end, write_end, report)  # noqa: E731
    elif mode == "leaving":
        count = int(sys.argv[3])
        program = sys.argv[4:]
        child = lambda: leaving_reader(read_end, report, count)  # noqa: E731
    else:
        sys.exit("unknown mode %r" % mode)
    if os.fork() == 0:
        if mode != "stalled":
            os.close(write_end)
        child()
    os.close(read_end)
    os.dup2(write_end, 1)
    os.close(write_end)
    os.execv(program[0], program)


if __name__ == "__main__":
    main()
