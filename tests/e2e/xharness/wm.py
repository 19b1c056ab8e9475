# SPDX-License-Identifier: MIT
"""openbox on a display, as a user's desktop has a window manager."""

import os
import time

from . import children
from .slowdown import scaled
from .xlib import XConnection


class WindowManager:
    """openbox on `display`, logging to log_dir/openbox.log: it reparents
    the program's window into a frame, places, stacks, minimises and
    restores it. Ready once it has announced itself on the root window."""

    def __init__(self, display, log_dir):
        self._log = open(os.path.join(log_dir, "openbox.log"), "wb")
        env = dict(os.environ, DISPLAY=display)
        try:
            self.proc = children.start(["openbox", "--sm-disable"], env=env, stdout=self._log,
                                       stderr=self._log)
        except BaseException:
            self._log.close()
            raise
        try:
            self._wait_ready(display)
        except BaseException:
            self.stop()
            raise

    def _wait_ready(self, display):
        conn = XConnection(display)
        try:
            deadline = time.monotonic() + scaled(15)
            while not conn.has_property(conn.root, "_NET_SUPPORTING_WM_CHECK"):
                if self.proc.poll() is not None:
                    raise RuntimeError("openbox ended at start (see openbox.log)")
                if time.monotonic() > deadline:
                    raise RuntimeError("openbox did not start in time")
                time.sleep(0.02)
        finally:
            conn.close()

    def stop(self):
        children.stop(self.proc)
        self._log.close()
