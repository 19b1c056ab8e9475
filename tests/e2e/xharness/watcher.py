# SPDX-License-Identifier: MIT
"""The caption watcher: a thread that records each change of a program's
window caption, and the program's exit, with the time it saw it. When the
X server goes away it goes on watching the program's exit alone."""

import threading
import time

from .layout import parse_count
from .slowdown import scaled
from .xlib import ServerLost, XConnection


class Watcher(threading.Thread):
    """Watches a program's window caption and the program's exit on its own
    X connection, recording each change with its time (time.monotonic)."""

    INTERVAL = 0.01

    def __init__(self, display, proc, size):
        super().__init__(daemon=True)
        self._display, self._proc, self._size = display, proc, size
        self._cond = threading.Condition()
        self._stopping = False
        self.captions = []        # (time, caption or None), one entry per change
        self.window = None        # the window the captions are read from
        self.exit_time = None
        self.returncode = None
        self.server_lost = None   # the time the X server was found gone

    def run(self):
        conn = XConnection(self._display)
        try:
            while True:
                now = time.monotonic()
                rc = self._proc.poll()
                if rc is not None:
                    with self._cond:
                        self.exit_time, self.returncode = now, rc
                        self._cond.notify_all()
                    return
                if self.server_lost is None:
                    try:
                        self._look(conn, now)
                    except ServerLost:
                        with self._cond:
                            self.server_lost = now
                            self._cond.notify_all()
                with self._cond:
                    if self._stopping:
                        return
                    self._cond.wait(self.INTERVAL)
        finally:
            conn.close()

    def _look(self, conn, now):
        """Reads the caption, once the window has been found. Polled: a
        watch on its property changes would show in the window's event
        masks, which a test reads as the program's own."""
        window = self.window or conn.find_window(self._size)
        if window:
            ok, caption = conn.caption(window)
            with self._cond:
                if not ok:
                    self.window = None  # gone; look for it again
                else:
                    self.window = window
                    if not self.captions or self.captions[-1][1] != caption:
                        self.captions.append((now, caption))
                        self._cond.notify_all()

    def stop(self):
        with self._cond:
            self._stopping = True
            self._cond.notify_all()
        self.join(5)

    def wait_until(self, predicate, timeout):
        """Waits until predicate(self) holds (True) or `timeout` seconds,
        stretched by SLOWDOWN, have passed (False)."""
        deadline = time.monotonic() + scaled(timeout)
        with self._cond:
            while not predicate(self):
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._cond.wait(min(left, 0.05))
            return True

    def wait_total(self, seconds, timeout):
        """Waits until a caption "k/seconds" shows that total (True) or the
        time is up (False), as wait_until."""
        return self.wait_until(
            lambda w: (parse_count(w.current_caption()) or (0, 0))[1] == seconds, timeout)

    def caption_time(self, caption):
        """When `caption` was first seen, or None."""
        with self._cond:
            for t, c in self.captions:
                if c == caption:
                    return t
        return None

    def wait_caption(self, caption, timeout):
        if not self.wait_until(lambda w: w.caption_time(caption) is not None, timeout):
            raise AssertionError("caption %r not seen within %.1f s%s; seen: %s"
                                 % (caption, scaled(timeout), self._lost_note(),
                                    self.caption_list()))
        return self.caption_time(caption)

    def _lost_note(self):
        return "" if self.server_lost is None else " (the X server was lost)"

    def caption_list(self):
        with self._cond:
            return [c for _, c in self.captions]

    def current_caption(self):
        with self._cond:
            return self.captions[-1][1] if self.captions else None

    def wait_exit(self, timeout):
        if not self.wait_until(lambda w: w.exit_time is not None, timeout):
            raise AssertionError("program still running after %.1f s" % scaled(timeout))
        return self.exit_time, self.returncode
