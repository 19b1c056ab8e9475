# SPDX-License-Identifier: MIT
"""A private X server: Xvfb on a free display that it picks itself
(-displayfd), so that any number of them can run side by side."""

import os
import select
import time

from . import children
from .slowdown import scaled


class Xvfb:
    """Xvfb with one screen of `size` (width, height) at 24 bits, logging to
    log_dir/xvfb.log; `display` is its name (":n"). It ends with the process
    that started it."""

    def __init__(self, log_dir, size=(800, 600)):
        read_end, write_end = os.pipe()
        self._log = open(os.path.join(log_dir, "xvfb.log"), "wb")
        try:
            self.proc = children.start(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % size,
                 "-nolisten", "tcp", "-noreset"],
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
                raise RuntimeError("Xvfb did not report its display in %.0f s" % limit)
            chunk = os.read(fd, 64)
            if not chunk:
                raise RuntimeError("Xvfb ended before reporting its display")
            number += chunk
        if not number.strip().isdigit():
            raise RuntimeError("Xvfb reported %r as its display" % number)
        return number

    def stop(self):
        children.stop(self.proc)
        self._log.close()
