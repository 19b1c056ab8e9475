# SPDX-License-Identifier: MIT
"""A private X server on a free display that it picks itself (-displayfd),
so that any number of them can run side by side: Xvfb, or Xvnc where a test
needs outputs that can be switched off or resized (RandR), which Xvfb's
single fixed screen cannot do."""

import os
import select
import time

from . import children
from .slowdown import scaled


class Xvfb:
    """Xvfb with one screen of `size` (width, height) at 24 bits, logging to
    log_dir/xvfb.log; `display` is its name (":n"). With `auth`, an
    authority file, it lets in only clients that present a cookie from it.
    It ends with the process that started it."""

    LOG = "xvfb.log"

    def __init__(self, log_dir, size=(800, 600), auth=None):
        self._start(log_dir, ["Xvfb", "-screen", "0", "%dx%dx24" % size,
                              "-nolisten", "tcp", "-noreset"] + (["-auth", auth] if auth else []))

    def _start(self, log_dir, command):
        read_end, write_end = os.pipe()
        self._log = open(os.path.join(log_dir, self.LOG), "wb")
        try:
            self.proc = children.start(
                command[:1] + ["-displayfd", str(write_end)] + command[1:],
                pass_fds=(write_end,), stdout=self._log, stderr=self._log)
        except BaseException:
            os.close(read_end)
            os.close(write_end)
            self._log.close()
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
