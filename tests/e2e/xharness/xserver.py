# SPDX-License-Identifier: MIT
"""A private X server on a free display that it picks itself (-displayfd),
so that any number of them can run side by side: Xvfb, or Xvnc where a test
needs outputs that can be switched off or resized (RandR), which Xvfb's
single fixed screen cannot do."""

import os
import select
import socket
import time

from . import children
from .slowdown import scaled


class ServerEnded(RuntimeError):
    """The server ended before it took clients."""


class Xvfb:
    """Xvfb with one screen of `size` (width, height) at `depth` bits (24
    unless told), logging to log_dir/xvfb.log; `display` is its name
    (":n"). With `auth`, an authority file, it lets in only clients that
    present a cookie from it.
    With `lockable`, its display number stays taken for as long as its lock
    file names a live process. It ends with the process that started it."""

    LOG = "xvfb.log"

    # Where a server started with `lockable` looks for its number: far above
    # the numbers that servers picking their own take (the lowest free one).
    LOCKABLE_FROM = 1000

    def __init__(self, log_dir, size=(800, 600), auth=None, lockable=False, depth=24):
        command = ["Xvfb", "-screen", "0", "%dx%dx%d" % (size + (depth,)), "-nolisten", "tcp",
                   "-noreset"] + (["-auth", auth] if auth else [])
        if not lockable:
            self._start(log_dir, command)
            return
        # A server that picks its own number (-displayfd) neither writes nor
        # heeds the lock files (/tmp/.X<n>-lock); one given its number does
        # both. Only those take numbers up here, so whoever names itself in
        # this server's lock file keeps the number taken after it has gone.
        for number in range(self.LOCKABLE_FROM, self.LOCKABLE_FROM + 100):
            try:
                self._start_at(log_dir, command, number)
                return
            except ServerEnded:
                continue  # taken by another server or its lock file
        raise RuntimeError("no free display from :%d on" % self.LOCKABLE_FROM)

    def _start_at(self, log_dir, command, number):
        """Starts the server as display `number` and waits until it takes
        clients: until its lock file names it (so the number is its own) and
        its socket (the abstract one, which only a live server holds)
        accepts a connection."""
        self._spawn(log_dir, command[:1] + [":%d" % number] + command[1:])
        self.display = ":%d" % number
        limit = scaled(15)
        deadline = time.monotonic() + limit
        while True:
            if self._lock_holder(number) == self.proc.pid:
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                    try:
                        probe.connect("\0/tmp/.X11-unix/X%d" % number)
                        return
                    except OSError:
                        pass
            if self.proc.poll() is not None:
                self.stop()
                raise ServerEnded("the X server for :%d ended at start" % number)
            if time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("the X server for :%d took no client in %.0f s"
                                   % (number, limit))
            time.sleep(0.01)

    @staticmethod
    def _lock_holder(number):
        """The process id that display `number`'s lock file names, or None."""
        try:
            with open("/tmp/.X%d-lock" % number) as lock:
                return int(lock.read().strip() or 0) or None
        except (OSError, ValueError):
            return None

    def _spawn(self, log_dir, command, **popen_args):
        """Starts the server's process, logging to log_dir/LOG."""
        self._log = open(os.path.join(log_dir, self.LOG), "wb")
        try:
            self.proc = children.start(command, stdout=self._log, stderr=self._log, **popen_args)
        except BaseException:
            self._log.close()
            raise

    def _start(self, log_dir, command):
        read_end, write_end = os.pipe()
        try:
            self._spawn(log_dir, command[:1] + ["-displayfd", str(write_end)] + command[1:],
                        pass_fds=(write_end,))
        except BaseException:
            os.close(read_end)
            os.close(write_end)
            raise
        os.close(write_end)
        try:
            self.display = ":" + self._read_display(read_end).decode().strip()
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)

    @staticmethod
    def _read_display(fd):
        """The display number Xvfb writes to fd once it takes clients, read
        without ever blocking past the deadline."""
        limit = scaled(15)
        deadline = time.monotonic() + limit
        number = b""
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([fd], [], [], max(left, 0))
            if not ready:
                raise RuntimeError("the X server did not report its display in %.0f s" % limit)
            chunk = os.read(fd, 64)
            if not chunk:
                raise RuntimeError("the X server ended before reporting its display")
            number += chunk
        if not number.strip().isdigit():
            raise RuntimeError("the X server reported %r as its display" % number)
        return number

    def stop(self):
        children.stop(self.proc)
        self._log.close()


class Xvnc(Xvfb):
    """Xvnc (TigerVNC) with one output of `size`, reachable only as a local X
    server (no VNC port, no TCP); unlike Xvfb its RandR can switch the
    output off and resize the screen (xrandr)."""

    LOG = "xvnc.log"

    def __init__(self, log_dir, size=(800, 600)):
        self._start(log_dir, ["Xvnc", "-geometry", "%dx%d" % size, "-depth", "24",
                              "-SecurityTypes", "None", "-rfbport", "-1", "-nolisten", "tcp",
                              "-noreset"])
