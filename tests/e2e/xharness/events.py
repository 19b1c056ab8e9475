# SPDX-License-Identifier: MIT
"""X events read as they arrive, each with the time it was read.

EventConnection is an XConnection that hears of every top-level window
created on the root (SubstructureNotify) and, for the windows it is asked to
watch, of their property changes and, where the server has DAMAGE, of every
drawing into them. Each event (a python-xlib event: type, window, atom,
time...) is stamped with time.monotonic() the moment it is read, which is
precise to far less than a millisecond (the X server's own time stamps,
where an event carries one, are in whole milliseconds)."""

import select
import time

from Xlib import X

from . import xext
from .xlib import XConnection


class EventConnection(XConnection):
    """A connection of its own, to be read from one thread."""

    def __init__(self, display_name):
        super().__init__(display_name)
        self.fd = self.display.fileno()
        self.damage_event = xext.damage_event_base(self)
        self._root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.sync()

    def watch(self, window, damage=False):
        """Reports the window's property changes from now on, and its
        drawing too when `damage` is true and the server has DAMAGE."""
        self.window(window).change_attributes(event_mask=X.PropertyChangeMask)
        if damage and self.damage_event is not None:
            xext.report_damage(self, window)
        self.sync()

    def events(self, timeout):
        """Waits up to `timeout` seconds for an event; returns the pending
        events as (monotonic time read, event)."""
        if not self.display.pending_events():
            select.select([self.fd], [], [], max(0.0, timeout))
        out = []
        while self.display.pending_events():
            event = self.display.next_event()
            out.append((time.monotonic(), event))
        return out
