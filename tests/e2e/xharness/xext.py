# SPDX-License-Identifier: MIT
"""Two optional X extension libraries through ctypes: XTEST, which makes
pointer motion and button presses as if they came from the devices, and
DAMAGE, which reports every drawing into a window. Each is None where its
library (libXtst, libXdamage) is not installed."""

import ctypes
import ctypes.util

try:
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 4
    xtst.XTestQueryExtension.restype = ctypes.c_int
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
except OSError:
    xtst = None

try:
    xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
    xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int)]
    xdamage.XDamageQueryExtension.restype = ctypes.c_int
    xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    xdamage.XDamageCreate.restype = ctypes.c_ulong
except OSError:
    xdamage = None

XDAMAGE_REPORT_RAW_RECTANGLES = 0


def has_xtest(display):
    """True when libXtst is there and the X server has XTEST."""
    if xtst is None:
        return False
    dummy = ctypes.c_int()
    return bool(xtst.XTestQueryExtension(display, *[ctypes.byref(dummy)] * 4))


def damage_event_base(display):
    """The event number of XDamageNotify on this connection, or None when
    the library or the server lacks DAMAGE."""
    if xdamage is None:
        return None
    base, error_base = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(error_base)):
        return None
    return base.value  # XDamageNotify is the extension's first event


def report_damage(display, drawable):
    """Asks for a DAMAGE event at every drawing into the drawable."""
    xdamage.XDamageCreate(display, drawable, XDAMAGE_REPORT_RAW_RECTANGLES)


class FakeInputUnavailable(Exception):
    """Why XTEST input cannot be made: the library or the extension is missing."""


class FakeInput:
    """Input as if from the devices (XTEST) on an XConnection, in root
    coordinates. Sent when the connection is flushed or synced."""

    def __init__(self, conn):
        if xtst is None:
            raise FakeInputUnavailable("libXtst is missing (Debian package libxtst6)")
        if not has_xtest(conn.d):
            raise FakeInputUnavailable("the X server has no XTEST extension")
        self.conn = conn

    def move(self, x, y):
        xtst.XTestFakeMotionEvent(self.conn.d, -1, x, y, 0)

    def button(self, number, pressed):
        xtst.XTestFakeButtonEvent(self.conn.d, number, 1 if pressed else 0, 0)

    def key(self, keycode, pressed):
        xtst.XTestFakeKeyEvent(self.conn.d, keycode, 1 if pressed else 0, 0)
