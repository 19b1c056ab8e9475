# SPDX-License-Identifier: MIT
"""X events read as they arrive, each with the time it was read.

EventConnection is an XConnection that hears of every top-level window
created on the root (SubstructureNotify) and, for the windows it is asked to
watch, of their property changes and, where the server has DAMAGE, of every
drawing into them. Each event is stamped with time.monotonic() the moment it
is read, which is precise to far less than a millisecond (the X server's own
time stamps, where an event carries one, are in whole milliseconds)."""

import ctypes
import select
import time

from . import xext
from .xlib import PROPERTY_CHANGE_MASK, SUBSTRUCTURE_NOTIFY_MASK, XConnection, XEvent, libx11


class EventConnection(XConnection):
    """A connection of its own, to be read from one thread."""

    def __init__(self, display_name):
        super().__init__(display_name)
        self.fd = libx11.XConnectionNumber(self.d)
        self.damage_event = xext.damage_event_base(self.d)
        libx11.XSelectInput(self.d, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        libx11.XSync(self.d, 0)

    def watch(self, window, damage=False):
        """Reports the window's property changes from now on, and its
        drawing too when `damage` is true and the server has DAMAGE."""
        libx11.XSelectInput(self.d, window, PROPERTY_CHANGE_MASK)
        if damage and self.damage_event is not None:
            xext.report_damage(self.d, window)
        libx11.XSync(self.d, 0)

    def events(self, timeout):
        """Waits up to `timeout` seconds for an event; returns the pending
        events as (monotonic time read, XEvent)."""
        if not libx11.XPending(self.d):
            select.select([self.fd], [], [], max(0.0, timeout))
        out = []
        while libx11.XPending(self.d):
            event = XEvent()
            libx11.XNextEvent(self.d, ctypes.byref(event))
            out.append((time.monotonic(), event))
        return out
