# SPDX-License-Identifier: MIT
"""Two X extensions through python-xlib: XTEST, which makes pointer motion,
button and key presses as if they came from the devices, and DAMAGE, which
reports every drawing into a window."""

from Xlib import X
from Xlib.ext import damage, xtest


def has_xtest(conn):
    """True when the X server of this XConnection has XTEST."""
    return conn.display.has_extension(xtest.extname)


def damage_event_base(conn):
    """The event number of DamageNotify on this XConnection, or None when
    the server lacks DAMAGE."""
    if not conn.display.has_extension(damage.extname):
        return None
    # The server takes no other DAMAGE request from a client that has not
    # said which version it speaks.
    conn.display.damage_query_version()
    return conn.display.query_extension(damage.extname).first_event + damage.DamageNotifyCode


def report_damage(conn, drawable):
    """Asks for a DAMAGE event at every drawing into the drawable."""
    conn.display.create_resource_object("drawable", drawable).damage_create(
        damage.DamageReportRawRectangles)


class _Encoded:
    """Requests already in the form they take on the wire."""

    def __init__(self, binary):
        self._binary = binary


class FakeInputUnavailable(Exception):
    """Why XTEST input cannot be made: the extension is missing."""


class FakeInput:
    """Input as if from the devices (XTEST) on an XConnection, in root
    coordinates. Sent when the connection is flushed or synced."""

    def __init__(self, conn):
        if not has_xtest(conn):
            raise FakeInputUnavailable("the X server has no XTEST extension")
        self.conn = conn

    def move(self, x, y):
        xtest.fake_input(self.conn.display, X.MotionNotify, x=x, y=y)

    def button(self, number, pressed):
        xtest.fake_input(self.conn.display, X.ButtonPress if pressed else X.ButtonRelease, number)

    def clicks(self, number, count):
        """`count` presses and releases of button `number`, queued as one
        block of requests in their wire form. python-xlib encodes each
        request it is handed in Python, which for a flood of clicks would
        keep a core of its own busy beside the program under test."""
        display = self.conn.display.display
        opcode = display.get_extension_major(xtest.extname)
        pair = b"".join(xtest.FakeInput._request.to_binary(
            opcode=opcode, event_type=kind, detail=number, time=X.CurrentTime, root=X.NONE, x=0, y=0)
            for kind in (X.ButtonPress, X.ButtonRelease))
        block = _Encoded(pair * count)
        # As send_request queues one request, but for all of them: the
        # connection's request numbers move on by their count.
        display.request_queue_lock.acquire()
        try:
            block._serial = display.request_serial
            display.request_serial = (display.request_serial + 2 * count) % 65536
            display.request_queue.append((block, False))
        finally:
            display.request_queue_lock.release()

    def key(self, keycode, pressed):
        xtest.fake_input(self.conn.display, X.KeyPress if pressed else X.KeyRelease, keycode)
